#pragma once

#include "engine/PageDocument.h"

#include <QImage>
#include <QPointF>

class QPainter;

namespace consumo {

// Draws pages of the page model with QPainter on any device: PDF writer,
// printer, screen image.
class PageRenderer {
public:
    // pxPerMm: device pixels per millimetre, any zoom (a widget at 150 %
    // passes 1.5 * its logical dpi / 25.4); origin in device pixels.
    static void paint(QPainter &painter, const Page &page, qreal pxPerMm, const QPointF &origin = {});
    // The page as a picture; zoom 1.0 is the screen's natural size (96 dpi).
    static QImage toImage(const PageDocument &document, int pageIndex, qreal zoom);
    static QImage toImage(const Page &page, const QSizeF &paperSize, qreal zoom);
};

} // namespace consumo
