#pragma once

#include <QList>
#include <QString>

namespace consumo {

// A node of the document outline: one per page, and under it one per group
// that starts on that page, nested by group level.
struct OutlineNode {
    QString title;
    int page = 0;           // 0-based index into the document's pages
    qreal top = 0;          // mm from the paper's top edge
    int level = -1;         // -1 for a page node, else the group level
    QList<OutlineNode> children;
};

} // namespace consumo
