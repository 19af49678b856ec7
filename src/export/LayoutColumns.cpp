/*
 * Works out the export columns from the positions of a layout's elements, in passes over one list
 * of printed fields. The first pass collects the fields with their captions in reading order, the
 * next reworks headers that repeat, and the last looks up each field's display format and has
 * SpreadsheetFormat derive the kind, cell format and decimals from it. Fields are matched by
 * lower-case name, while the result keeps the rows' own spelling. The Report overload only adds a
 * caption lookup and hands over to the Layout one. The element pointers used on the way point into
 * the layout, so it must not change during the call.
 */
#include "export/LayoutColumns.h"

#include "engine/Layout.h"
#include "engine/Report.h"
#include "export/SpreadsheetFormat.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace consumo {

namespace {

// Positions are given to 0.1 mm.
constexpr qreal kTolerance = 0.05;

using Kind = LayoutElement::Kind;

// An element that names no pipeline belongs to the layout's own. A data field bound to another
// pipeline is left out even when the rows have a field of the same name.
bool ownRows(const Layout &layout, const LayoutElement &e)
{
    return e.kind == Kind::DataField
        && (e.pipeline.isEmpty() || e.pipeline.compare(layout.pipeline, Qt::CaseInsensitive) == 0);
}

// Negative when the boxes stand apart, by the width of the gap: 10 to 30 against 25 to 50 gives 5,
// 10 to 20 against 25 to 50 gives -5.
qreal horizontalOverlap(const QRectF &a, const QRectF &b)
{
    return qMin(a.right(), b.right()) - qMax(a.left(), b.left());
}

// The heights have to overlap by more than the tolerance, so boxes that only touch, one above the
// other, are on different lines. Their tops need not be equal.
bool sameLine(const QRectF &a, const QRectF &b)
{
    return qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top()) > kTolerance;
}

// The lowest line of labels of a band, when it stands below every data field
// of the band: a row of column captions.
QList<const LayoutElement *> captionRow(const LayoutBand &band)
{
    // Stays at -1 when the band has no label, which the check below takes as no caption row.
    qreal lowest = -1;
    for (const LayoutElement &e : band.elements) {
        if (e.kind == Kind::Label)
            lowest = qMax(lowest, e.rect.top());
    }
    if (lowest < 0)
        return {};
    QList<const LayoutElement *> row;
    for (const LayoutElement &e : band.elements) {
        // A data field level with the lowest labels, or below them, makes this a line of values,
        // so the whole band is refused, including labels already collected.
        if (e.kind == Kind::DataField && e.rect.top() >= lowest - kTolerance)
            return {};
        if (e.kind == Kind::Label && e.rect.top() >= lowest - kTolerance)
            row.append(&e);
    }
    return row;
}

// The groups are held from the outermost in, so walking them backwards tries the band nearest the
// detail rows first. The page header is the last resort and may give an empty row too; detail
// fields then have no printed caption.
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
    // Starting from the tolerance keeps out a label that merely touches the field, and on a tie
    // the label met first stays. For a field from 20 to 40, a label from 0 to 25 overlaps by 5 and
    // one from 25 to 45 by 15, so the second is taken.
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
        // What reaches past the field's left edge is not before it; the tolerance lets adjoining
        // boxes through.
        if (e.rect.right() > field.rect.left() + kTolerance)
            continue;
        // Fields and plain words compete here as well as captions, so the nearest neighbour may be
        // one of them. The check below then gives no caption, and does not look further left: in
        // "Período: date a date" the second date finds the "a" and stays without one.
        if (!best || e.rect.right() > best->rect.right())
            best = &e;
    }
    if (!best || best->kind != Kind::Label || !best->text.trimmed().endsWith(u':'))
        return nullptr;
    return best;
}

// Trimmed again after the colon goes, so "Período : " becomes "Período". Only one colon is
// removed.
QString withoutColon(QString caption)
{
    caption = caption.trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

} // namespace

QList<ExportColumn> LayoutColumns::describe(const Layout &layout, const QStringList &fieldNames,
                                            const CaptionOf &captionOf, const QHash<QString, QString> &headerOf)
{
    QHash<QString, QString> given; // lower-case field -> header
    for (auto it = headerOf.cbegin(); it != headerOf.cend(); ++it)
        given.insert(it.key().toLower(), it.value());
    // captionOf is empty by default, and calling an empty std::function throws, so the design-time
    // text is used instead.
    const auto caption = [&](const LayoutElement &label) {
        return captionOf ? captionOf(label) : label.text;
    };
    QHash<QString, QString> spelling; // lower-case field -> the rows' spelling
    for (const QString &name : fieldNames)
        spelling.insert(name.toLower(), name);

    // The fields in the order a reader meets them: the page header's lines,
    // the group levels from the outermost in, then the detail row, each left
    // to right.
    struct Printed {
        QString field;
        QString header;
    };
    QList<Printed> printed;
    QSet<QString> taken;
    // The first band to print a field decides its place and caption; later appearances are
    // ignored, as are fields the rows lack. The header is the given name, else the printed
    // caption, else the field name. A given name that is empty goes straight to the field name,
    // past the printed caption.
    const auto take = [&](const LayoutElement &e, const QString &header) {
        const QString key = e.field.toLower();
        if (!spelling.contains(key) || taken.contains(key))
            return;
        taken.insert(key);
        const QString named = given.value(key, header);
        printed.append({spelling.value(key), named.isEmpty() ? spelling.value(key) : named});
    };
    const auto leftToRight = [](const LayoutBand &band) {
        QList<const LayoutElement *> out;
        for (const LayoutElement &e : band.elements)
            out.append(&e);
        std::stable_sort(out.begin(), out.end(), [](const LayoutElement *a, const LayoutElement *b) {
            return a->rect.left() < b->rect.left();
        });
        return out;
    };
    // Lines to 0.1 mm, as positions are given.
    const auto byLines = [&](const LayoutBand &band) {
        QList<const LayoutElement *> out = leftToRight(band);
        // A stable sort by line after the sort by left edge keeps each line in left to right
        // order. Tops of 11.96 and 12.04 both round to 120 and so share a line.
        std::stable_sort(out.begin(), out.end(), [](const LayoutElement *a, const LayoutElement *b) {
            return qRound(a->rect.top() * 10) < qRound(b->rect.top() * 10);
        });
        return out;
    };
    for (const LayoutElement *e : byLines(layout.pageHeader)) {
        if (!ownRows(layout, *e))
            continue;
        const LayoutElement *label = captionBefore(*e, layout.pageHeader);
        take(*e, label ? withoutColon(caption(*label)) : QString());
    }
    for (const LayoutGroup &g : layout.groups) {
        // Group headers are ordered by left edge alone, whatever line a field stands on.
        for (const LayoutElement *e : leftToRight(g.header)) {
            if (!ownRows(layout, *e))
                continue;
            const LayoutElement *label = captionBefore(*e, g.header);
            take(*e, label ? withoutColon(caption(*label)) : QString());
        }
    }
    const QList<const LayoutElement *> row = headingCaptionRow(layout);
    for (const LayoutElement *e : leftToRight(layout.detail)) {
        if (!ownRows(layout, *e))
            continue;
        const LayoutElement *label = captionOver(*e, row);
        // Column captions are only trimmed; a colon at their end stays, unlike in the bands above.
        take(*e, label ? caption(*label).trimmed() : QString());
    }

    // A caption over more than one column: a code column is named after what
    // it codes, the description column of the same name ("CODIGO_MATERIAL"
    // beside "DESC_MATERIAL" under "Material": "Código Material"), unless that
    // name is taken; any header still repeated gets its number.
    const auto count = [&](const QString &header) {
        return std::count_if(printed.cbegin(), printed.cend(), [&](const Printed &p) {
            return p.header.compare(header, Qt::CaseInsensitive) == 0;
        });
    };
    const QLatin1String codePrefix("CODIGO_");
    const QString code = QStringLiteral("Código");
    QSet<QString> repeated;
    // Collected before any renaming, because count() reads the current headers: once the code
    // column is renamed, its former partner would no longer count as repeated.
    for (const Printed &p : std::as_const(printed)) {
        if (count(p.header) > 1)
            repeated.insert(p.header.toLower());
    }
    for (Printed &p : printed) {
        if (!repeated.contains(p.header.toLower()) || !p.field.startsWith(codePrefix, Qt::CaseInsensitive))
            continue;
        const QString described = QStringLiteral("DESC_") + p.field.mid(codePrefix.size());
        const auto d = std::find_if(printed.cbegin(), printed.cend(), [&](const Printed &o) {
            return o.field.compare(described, Qt::CaseInsensitive) == 0;
        });
        if (d == printed.cend())
            continue;
        // A description header that already starts with "Código" is used unchanged. As that column
        // holds the name itself, count() is not zero and the code column keeps its header for the
        // step below.
        const QString named = d->header.startsWith(code, Qt::CaseInsensitive) ? d->header : code + u' ' + d->header;
        if (count(named) == 0)
            p.header = named;
    }
    for (qsizetype i = 0; i < printed.size(); ++i) {
        int n = 1;
        for (qsizetype j = 0; j < i; ++j)
            n += printed.at(j).header.compare(printed.at(i).header, Qt::CaseInsensitive) == 0 ? 1 : 0;
        if (n > 1)
            printed[i].header += QStringLiteral(" (%1)").arg(n);
    }

    // The detail row's format first, then the first one elsewhere.
    QHash<QString, QString> formats; // lower-case field -> display format
    QList<const LayoutElement *> fields;
    for (const LayoutElement &e : layout.detail.elements)
        fields.append(&e);
    fields += layout.allElements();
    // Only the first format met for a field is kept, so putting the detail elements ahead gives
    // them priority. An element without a format does not block a later one that has it.
    for (const LayoutElement *e : std::as_const(fields)) {
        if (ownRows(layout, *e) && !e->format.isEmpty() && !formats.contains(e->field.toLower()))
            formats.insert(e->field.toLower(), e->format);
    }

    QList<ExportColumn> columns;
    for (const Printed &p : std::as_const(printed)) {
        ExportColumn c;
        c.field = p.field;
        c.header = p.header;
        // A field without any format gets an empty mask, which makes it Plain with no cell format
        // and decimals of 0 and -1.
        c.displayFormat = formats.value(p.field.toLower());
        c.kind = SpreadsheetFormat::kindOf(c.displayFormat);
        c.cellFormat = SpreadsheetFormat::fromDisplayFormat(c.displayFormat);
        SpreadsheetFormat::decimalsOf(c.displayFormat, &c.minDecimals, &c.maxDecimals);
        columns.append(c);
    }
    return columns;
}

QList<ExportColumn> LayoutColumns::describe(const Report &report, const QStringList &fieldNames,
                                            const QHash<QString, QString> &headerOf)
{
    // Only a named label can be looked up in the report; an unnamed one prints its design-time
    // text.
    return describe(report.layout(), fieldNames, [&report](const LayoutElement &label) {
        return label.name.isEmpty() ? label.text : report.labelCaption(label.name);
    }, headerOf);
}

} // namespace consumo
