#pragma once

#include "engine/PageDocument.h"

namespace consumo {

// How a text is looked for: by default without regard to case and also
// inside longer words.
struct TextSearchOptions {
    bool wholeWord = false;      // no letter or digit right before or after
    bool caseSensitive = false;
    bool operator==(const TextSearchOptions &) const = default;
};

// Finds text in the page model, page by page, item by item.
class TextSearch {
public:
    using Options = TextSearchOptions;

    struct Hit {
        int page = -1;      // 0-based
        int item = -1;      // index into the page's items
        int offset = -1;    // position of the match in the item's text
        QRectF rect;        // mm, where the match stands on the page
        bool isValid() const { return page >= 0; }
    };

    // The first occurrence after `after`; an invalid `after` starts at the
    // beginning. Invalid when there is none.
    static Hit findNext(const PageDocument &document, const QString &text, const Hit &after,
                        const Options &options = {});
    static Hit findFirst(const PageDocument &document, const QString &text, const Options &options = {});
    // Every occurrence on one page, in reading order; `pageIndex` is what
    // the hits carry as their page.
    static QList<Hit> findAll(const Page &page, int pageIndex, const QString &text, const Options &options = {});
};

} // namespace consumo
