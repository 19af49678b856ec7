/*
 * Rebuilds the filter lines of a page header as text. Its labels and data fields are grouped into
 * lines by position, then each line is cut at its captions, and every caption is joined by single
 * spaces with what follows up to its last value. A line with two captions can therefore give two
 * entries.
 */
#include "export/ReportHeaderLines.h"

#include "engine/Report.h"

#include <algorithm>

namespace consumo {

namespace {

// Positions are given to 0.1 mm.
constexpr qreal kTolerance = 0.05;

using Kind = LayoutElement::Kind;

// A named label is not a caption even when its text ends in a colon: textOf() takes its text from
// the report, so it counts as a value.
bool isCaption(const LayoutElement &e)
{
    return e.kind == Kind::Label && e.name.isEmpty() && e.text.trimmed().endsWith(u':');
}

bool isValue(const LayoutElement &e)
{
    return e.kind == Kind::DataField || (e.kind == Kind::Label && !e.name.isEmpty());
}

// The printed elements of the band, line by line, left to right.
QList<QList<const LayoutElement *>> linesOf(const LayoutBand &band)
{
    QList<const LayoutElement *> elements;
    for (const LayoutElement &e : band.elements)
        if (e.kind == Kind::Label || e.kind == Kind::DataField)
            elements.append(&e);
    std::stable_sort(elements.begin(), elements.end(), [](const LayoutElement *a, const LayoutElement *b) {
        if (qAbs(a->rect.top() - b->rect.top()) > kTolerance)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QList<QList<const LayoutElement *>> lines;
    for (const LayoutElement *e : std::as_const(elements)) {
        // Compared with the first element of the line, not the previous one, so that small offsets
        // cannot add up along it.
        if (lines.isEmpty() || qAbs(lines.last().first()->rect.top() - e->rect.top()) > kTolerance)
            lines.append(QList<const LayoutElement *>());
        lines.last().append(e);
    }
    return lines;
}

} // namespace

QStringList ReportHeaderLines::of(const Report &report, const FieldText &fieldText)
{
    const auto textOf = [&](const LayoutElement &e) {
        if (e.kind == Kind::DataField)
            return fieldText ? fieldText(e) : QString();
        return e.name.isEmpty() ? e.text : report.labelCaption(e.name);
    };

    QStringList out;
    for (const QList<const LayoutElement *> &line : linesOf(report.layout().pageHeader)) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (!isCaption(*line.at(i)))
                continue;
            // The values up to the next caption; words between them stay.
            qsizetype end = i + 1;
            while (end < line.size() && !isCaption(*line.at(end)))
                ++end;
            qsizetype last = end - 1;
            while (last > i && !isValue(*line.at(last)))
                --last;
            // No value follows this caption, so it gives no entry.
            if (last == i)
                continue;
            QStringList parts{line.at(i)->text.trimmed()};
            for (qsizetype j = i + 1; j <= last; ++j)
                parts << textOf(*line.at(j)).trimmed();
            out << parts.join(QLatin1Char(' '));
            // The loop's own increment then lands on the next caption or the end of the line.
            i = end - 1;
        }
    }
    return out;
}

} // namespace consumo
