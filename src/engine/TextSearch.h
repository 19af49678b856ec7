#pragma once

#include "engine/PageDocument.h"

namespace consumo {

// Finds text in the page model, page by page, item by item, without regard
// to case.
class TextSearch {
public:
    struct Hit {
        int page = -1;      // 0-based
        int item = -1;      // index into the page's items
        int offset = -1;    // position of the match in the item's text
        QRectF rect;        // mm, where the match stands on the page
        bool isValid() const { return page >= 0; }
    };

    // The first occurrence after `after`; an invalid `after` starts at the
    // beginning. Invalid when there is none.
    static Hit findNext(const PageDocument &document, const QString &text, const Hit &after);
    static Hit findFirst(const PageDocument &document, const QString &text);
    // Every occurrence on one page, in reading order; `pageIndex` is what
    // the hits carry as their page.
    static QList<Hit> findAll(const Page &page, int pageIndex, const QString &text);
};

} // namespace consumo
