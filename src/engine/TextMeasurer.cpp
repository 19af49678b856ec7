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

TextMeasurer::Line TextMeasurer::fitLine(const QFont &font, const QString &text, qreal width, qreal floorPoints)
{
    Line line{font, text};
    const qreal natural = TextMeasurer::width(font, text);
    if (natural <= width || text.isEmpty())
        return line;
    const qreal size = font.pointSizeF();
    const qreal floor = qMin(size, floorPoints);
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
