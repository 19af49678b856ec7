#include "engine/TextMeasurer.h"

#include <QFontMetricsF>
#include <QImage>
#include <cmath>

namespace consumo {

namespace {
constexpr qreal kDpi = 1200.0;
constexpr qreal kMmPerPx = 25.4 / kDpi;

const QPaintDevice *device()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(qRound(kDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return i;
    }();
    return &image;
}
} // namespace

qreal TextMeasurer::width(const QFont &font, const QString &text)
{
    return QFontMetricsF(font, device()).horizontalAdvance(text) * kMmPerPx;
}

qreal TextMeasurer::lineHeight(const QFont &font)
{
    return QFontMetricsF(font, device()).height() * kMmPerPx;
}

qreal TextMeasurer::wrappedHeight(const QFont &font, qreal width, const QString &text)
{
    const QFontMetricsF fm(font, device());
    const QRectF box(0, 0, width / kMmPerPx, 1e9);
    return fm.boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text).height() * kMmPerPx;
}

namespace {

// No character that takes room is narrower than this share of its size
// (the thinnest spaces of common faces are about a tenth of it). Marks,
// joiners, format and control characters take none and are not counted.
constexpr qreal kNarrowestEm = 0.05;

bool takesRoom(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
        return false;
    default:
        return true;
    }
}

// Where a text that shows more than `count` characters that take room ends
// them; the text's length when it has no more.
qsizetype afterCharacters(const QString &text, qsizetype count)
{
    qsizetype seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        const qsizetype start = i;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (takesRoom(c) && ++seen > count)
            return start;
    }
    return text.size();
}

} // namespace

TextMeasurer::Line TextMeasurer::fitLine(const QFont &font, const QString &text, qreal width, qreal floorPoints)
{
    Line line{font, text};
    if (text.isEmpty())
        return line;
    const qreal size = font.pointSizeF();
    const qreal floor = qMin(size, floorPoints);
    // A text longer than the box can show even at the floor size is cut to
    // what could show before it is measured: it costs what its box shows,
    // however long it is. The cut keeps whole characters and their marks.
    const qreal narrowest = kNarrowestEm * floor * 25.4 / 72.0;
    const qsizetype most = qsizetype(std::ceil(qMax<qreal>(width, 0) / narrowest)) + 1;
    const qsizetype cut = afterCharacters(text, most);
    if (cut < text.size()) {
        line.font.setPointSizeF(floor);
        const QFontMetricsF fm(line.font, device());
        QString head = text.left(cut);
        line.text = fm.elidedText(head, Qt::ElideRight, width / kMmPerPx);
        if (line.text == head) {
            // The head fits after all (narrower characters than any face
            // here has): it still loses its end, marked.
            const QString ellipsis(QChar(0x2026));
            while (!head.isEmpty() && fm.horizontalAdvance(head + ellipsis) > width / kMmPerPx) {
                head.chop(1);
                if (!head.isEmpty() && head.back().isHighSurrogate())
                    head.chop(1);
            }
            line.text = head + ellipsis;
        }
        return line;
    }
    const qreal natural = TextMeasurer::width(font, text);
    if (natural <= width)
        return line;
    // Widths follow the size closely (unhinted); tenths of a point down from
    // the proportional guess settle the rest.
    qreal fitted = qMax(floor, std::floor(size * width / natural * 10) / 10);
    line.font.setPointSizeF(fitted);
    while (fitted > floor && TextMeasurer::width(line.font, text) > width) {
        fitted = qMax(floor, fitted - 0.1);
        line.font.setPointSizeF(fitted);
    }
    if (TextMeasurer::width(line.font, text) <= width)
        return line;
    const QFontMetricsF fm(line.font, device());
    line.text = fm.elidedText(text, Qt::ElideRight, width / kMmPerPx);
    return line;
}

} // namespace consumo
