#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

namespace consumo {

// One positioned thing on a generated page, in millimetres from the paper's
// top-left corner. Images are implicitly shared: a logo on every page is one
// picture in memory.
struct PageItem {
    enum class Kind { Text, Rule, Image };

    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = false;
    QColor background;      // invalid: transparent
    qreal lineWidth = 0;    // rule, points
    QImage image;           // drawn stretched over rect
    QString elementName;    // the layout element that produced it
};

} // namespace consumo
