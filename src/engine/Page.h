#pragma once

#include "engine/PageItem.h"

#include <QList>

namespace consumo {

struct Page {
    int number = 0;         // 1-based
    QList<PageItem> items;

    // All text items, in order; handy for tests and search.
    QStringList texts() const;
};

} // namespace consumo
