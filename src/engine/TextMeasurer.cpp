#include "engine/TextMeasurer.h"

#include <QFontMetricsF>
#include <QImage>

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

} // namespace consumo
