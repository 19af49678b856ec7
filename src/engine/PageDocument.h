#pragma once

#include "engine/OutlineNode.h"
#include "engine/Page.h"

#include <QSizeF>

namespace consumo {

// The generated report: what every renderer draws and the preview browses.
struct PageDocument {
    QString title;
    QSizeF paperSize{210, 297}; // mm
    QList<Page> pages;
    QList<OutlineNode> outline;  // one node per page

    int pageCount() const { return int(pages.size()); }
};

} // namespace consumo
