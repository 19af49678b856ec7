/*
 * Paints tool bar icons with QPainter instead of loading them from files. Each function hands its
 * drawing to drawn(), which runs it once per scale, so the drawings use one coordinate system of
 * 24 by 24 units whatever the pixmap's size.
 */
#include "forms/PreviewIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace consumo {

namespace {

constexpr int kSize = 24;
const QColor kEdge(60, 60, 60);
const QColor kMark(30, 110, 200);

// Edges given at half units put a 1-unit pen over whole pixels at 1x. The text lines start 4 below
// the top, 3 apart: a sheet from 2.5 to 20.5 gets them at 6.5, 9.5, 12.5 and 15.5.
void drawSheet(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(kEdge, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (qreal y = r.top() + 4; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// Drawn at 1x and 2x, so a high-density screen gets a sharp one.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(kSize * scale, kSize * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
        p.end();
        // Set only after painting: a painter opened on a pixmap with ratio 2 would scale by
        // itself, on top of p.scale().
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon PreviewIcons::exportFile()
{
    return drawn([](QPainter &p) {
        drawSheet(p, QRectF(3.5, 2.5, 13, 18));
        QPainterPath arrow;
        arrow.moveTo(10, 12);
        arrow.lineTo(17, 12);
        arrow.lineTo(17, 8);
        arrow.lineTo(23, 14.5);
        arrow.lineTo(17, 21);
        arrow.lineTo(17, 17);
        arrow.lineTo(10, 17);
        arrow.closeSubpath();
        p.setPen(QPen(kMark.darker(130), 1));
        p.setBrush(kMark);
        p.drawPath(arrow);
    });
}

QIcon PreviewIcons::continuous()
{
    return drawn([](QPainter &p) {
        // Starts above the icon's top edge, so it is cut there and looks like a page scrolled half
        // out of view.
        drawSheet(p, QRectF(6.5, -4.5, 11, 12));
        drawSheet(p, QRectF(6.5, 10.5, 11, 12));
        p.setPen(QPen(kMark, 2));
        p.drawLine(QPointF(21, 3), QPointF(21, 21));
        p.drawLine(QPointF(19, 18), QPointF(21, 21));
        p.drawLine(QPointF(23, 18), QPointF(21, 21));
    });
}

QIcon PreviewIcons::twoPages()
{
    return drawn([](QPainter &p) {
        drawSheet(p, QRectF(1.5, 3.5, 10, 16));
        drawSheet(p, QRectF(12.5, 3.5, 10, 16));
        p.setPen(QPen(kMark, 2));
        p.drawLine(QPointF(2, 22), QPointF(22, 22));
    });
}

} // namespace consumo
