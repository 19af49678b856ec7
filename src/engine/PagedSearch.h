#pragma once

#include "engine/TextSearch.h"

namespace consumo {

class PagedDocument;

// Steps through the occurrences of a text over a paged document, a few
// pages at a time so that the event loop goes on between steps; pages not
// counted yet are laid out as the search reaches them.
class PagedSearch {
public:
    enum class Direction { Forward, Backward };
    enum class Outcome { Found, NotFound, Pending };

    explicit PagedSearch(PagedDocument &document) : m_document(document) {}

    // A new text forgets the current occurrence.
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    const TextSearch::Hit &current() const { return m_current; }

    // Starts looking from the current occurrence when it stands on page
    // `fromPage` (0-based), else from that page's top (forward) or foot.
    void start(Direction direction, int fromPage);
    // Goes on for about budgetMs; Pending while pages remain to be looked at.
    Outcome resume(int budgetMs);
    int pageReached() const { return m_page; }

    // Every occurrence on one page, for marking them.
    QList<TextSearch::Hit> hitsOn(int page) const;

private:
    PagedDocument &m_document;
    QString m_text;
    TextSearch::Hit m_current;
    TextSearch::Hit m_after;   // where the running search goes on from
    Direction m_direction = Direction::Forward;
    int m_page = 0;
};

} // namespace consumo
