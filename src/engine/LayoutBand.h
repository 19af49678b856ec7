#pragma once

#include "engine/LayoutElement.h"

#include <QList>

namespace consumo {

// A horizontal strip of the page. A band of zero height with no elements
// prints nothing.
struct LayoutBand {
    QString name;
    qreal height = 0;           // mm; the design height, grown by wrapping fields
    QList<LayoutElement> elements;

    bool isEmpty() const { return height <= 0 && elements.isEmpty(); }
};

} // namespace consumo
