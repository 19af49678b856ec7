#include "export/LayoutColumns.h"

#include "engine/Layout.h"
#include "engine/Report.h"
#include "export/SpreadsheetFormat.h"

#include <QHash>

namespace consumo {

namespace {

// Positions are given to 0.1 mm.
constexpr qreal kTolerance = 0.05;

using Kind = LayoutElement::Kind;

bool ownRows(const Layout &layout, const LayoutElement &e)
{
    return e.kind == Kind::DataField
        && (e.pipeline.isEmpty() || e.pipeline.compare(layout.pipeline, Qt::CaseInsensitive) == 0);
}

qreal horizontalOverlap(const QRectF &a, const QRectF &b)
{
    return qMin(a.right(), b.right()) - qMax(a.left(), b.left());
}

bool sameLine(const QRectF &a, const QRectF &b)
{
    return qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top()) > kTolerance;
}

// The lowest line of labels of a band, when it stands below every data field
// of the band: a row of column captions.
QList<const LayoutElement *> captionRow(const LayoutBand &band)
{
    qreal lowest = -1;
    for (const LayoutElement &e : band.elements) {
        if (e.kind == Kind::Label)
            lowest = qMax(lowest, e.rect.top());
    }
    if (lowest < 0)
        return {};
    QList<const LayoutElement *> row;
    for (const LayoutElement &e : band.elements) {
        if (e.kind == Kind::DataField && e.rect.top() >= lowest - kTolerance)
            return {};
        if (e.kind == Kind::Label && e.rect.top() >= lowest - kTolerance)
            row.append(&e);
    }
    return row;
}

QList<const LayoutElement *> headingCaptionRow(const Layout &layout)
{
    for (auto g = layout.groups.crbegin(); g != layout.groups.crend(); ++g) {
        const QList<const LayoutElement *> row = captionRow(g->header);
        if (!row.isEmpty())
            return row;
    }
    return captionRow(layout.pageHeader);
}

// The label of a caption row that stands over a detail field.
const LayoutElement *captionOver(const LayoutElement &field, const QList<const LayoutElement *> &row)
{
    const LayoutElement *best = nullptr;
    qreal bestOverlap = kTolerance;
    for (const LayoutElement *label : row) {
        const qreal overlap = horizontalOverlap(label->rect, field.rect);
        if (overlap > bestOverlap) {
            best = label;
            bestOverlap = overlap;
        }
    }
    return best;
}

// The "Caption:" label right before a field on its line, with nothing between.
const LayoutElement *captionBefore(const LayoutElement &field, const LayoutBand &band)
{
    const LayoutElement *best = nullptr;
    for (const LayoutElement &e : band.elements) {
        if (&e == &field || e.kind == Kind::Rule || !sameLine(e.rect, field.rect))
            continue;
        if (e.rect.right() > field.rect.left() + kTolerance)
            continue;
        if (!best || e.rect.right() > best->rect.right())
            best = &e;
    }
    if (!best || best->kind != Kind::Label || !best->text.trimmed().endsWith(u':'))
        return nullptr;
    return best;
}

QString withoutColon(QString caption)
{
    caption = caption.trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

} // namespace

QList<ExportColumn> LayoutColumns::describe(const Layout &layout, const QStringList &fieldNames,
                                            const CaptionOf &captionOf)
{
    const auto caption = [&](const LayoutElement &label) {
        return captionOf ? captionOf(label) : label.text;
    };

    QHash<QString, QString> headers; // lower-case field -> caption
    const QList<const LayoutElement *> row = headingCaptionRow(layout);
    for (const LayoutElement &e : layout.detail.elements) {
        if (!ownRows(layout, e) || headers.contains(e.field.toLower()))
            continue;
        if (const LayoutElement *label = captionOver(e, row))
            headers.insert(e.field.toLower(), caption(*label).trimmed());
    }
    for (const LayoutGroup &g : layout.groups) {
        for (const LayoutElement &e : g.header.elements) {
            if (!ownRows(layout, e) || headers.contains(e.field.toLower()))
                continue;
            if (const LayoutElement *label = captionBefore(e, g.header))
                headers.insert(e.field.toLower(), withoutColon(caption(*label)));
        }
    }

    // The detail row's format first, then the first one elsewhere.
    QHash<QString, QString> formats; // lower-case field -> display format
    QList<const LayoutElement *> fields;
    for (const LayoutElement &e : layout.detail.elements)
        fields.append(&e);
    fields += layout.allElements();
    for (const LayoutElement *e : std::as_const(fields)) {
        if (ownRows(layout, *e) && !e->format.isEmpty() && !formats.contains(e->field.toLower()))
            formats.insert(e->field.toLower(), e->format);
    }

    QList<ExportColumn> columns;
    for (const QString &name : fieldNames) {
        ExportColumn c;
        c.field = name;
        c.header = headers.value(name.toLower());
        if (c.header.isEmpty())
            c.header = name;
        c.displayFormat = formats.value(name.toLower());
        c.kind = SpreadsheetFormat::kindOf(c.displayFormat);
        c.cellFormat = SpreadsheetFormat::fromDisplayFormat(c.displayFormat);
        columns.append(c);
    }
    return columns;
}

QList<ExportColumn> LayoutColumns::describe(const Report &report, const QStringList &fieldNames)
{
    return describe(report.layout(), fieldNames, [&report](const LayoutElement &label) {
        return label.name.isEmpty() ? label.text : report.labelCaption(label.name);
    });
}

} // namespace consumo
