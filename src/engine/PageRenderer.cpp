#include "engine/PageRenderer.h"

#include <QPainter>
#include <QPen>

namespace consumo {

namespace {
constexpr qreal kScreenDpi = 96.0;
constexpr qreal kMmPerInch = 25.4;
constexpr qreal kPointsPerInch = 72.0;
} // namespace

void PageRenderer::paint(QPainter &painter, const Page &page, qreal pxPerMm, const QPointF &origin)
{
    auto toDevice = [&](const QRectF &mm) {
        return QRectF(origin.x() + mm.left() * pxPerMm, origin.y() + mm.top() * pxPerMm,
                      mm.width() * pxPerMm, mm.height() * pxPerMm);
    };
    painter.save();
    painter.setPen(Qt::black);
    for (const PageItem &item : page.items) {
        const QRectF r = toDevice(item.rect);
        switch (item.kind) {
        case PageItem::Kind::Rule: {
            QPen pen(Qt::black, item.lineWidth / kPointsPerInch * kMmPerInch * pxPerMm);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.setPen(Qt::black);
            break;
        }
        case PageItem::Kind::Image:
            painter.drawImage(r, item.image);
            break;
        case PageItem::Kind::Text: {
            if (item.background.isValid())
                painter.fillRect(r, item.background);
            painter.setFont(item.font);
            const int flags = int(item.alignment) | Qt::AlignTop
                              | (item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
            painter.drawText(r, flags, item.text);
            break;
        }
        }
    }
    painter.restore();
}

QImage PageRenderer::toImage(const PageDocument &document, int pageIndex, qreal zoom)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount() || zoom <= 0)
        return {};
    const qreal pxPerMm = kScreenDpi * zoom / kMmPerInch;
    const QSize size(qCeil(document.paperSize.width() * pxPerMm), qCeil(document.paperSize.height() * pxPerMm));
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(pxPerMm * 1000));
    image.setDotsPerMeterY(qRound(pxPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(painter, document.pages.at(pageIndex), pxPerMm);
    return image;
}

} // namespace consumo
