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

    // A new text or new options forget the current occurrence and the count.
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setOptions(const TextSearch::Options &options);
    const TextSearch::Options &options() const { return m_options; }
    const TextSearch::Hit &current() const { return m_current; }

    // Starts looking from the current occurrence when it stands on page
    // `fromPage` (0-based), else from that page's top (forward) or foot.
    void start(Direction direction, int fromPage);
    // Goes on for about budgetMs; Pending while pages remain to be looked at.
    Outcome resume(int budgetMs);
    int pageReached() const { return m_page; }

    // Every occurrence on one page, for marking them.
    QList<TextSearch::Hit> hitsOn(int page) const;

    // Counting every occurrence, page by page from the first, for about
    // budgetMs a call (pages not counted yet are laid out on the way).
    // Returns true while pages remain to be counted.
    bool countMore(int budgetMs);
    bool isCountComplete() const { return m_countComplete; }
    int countSoFar() const { return m_counted; }
    // Which occurrence the current one is, from 1, once its page is counted; else 0.
    int currentOrdinal() const;

private:
    PagedDocument &m_document;
    QString m_text;
    TextSearch::Hit m_current;
    TextSearch::Hit m_after;   // where the running search goes on from
    Direction m_direction = Direction::Forward;
    int m_page = 0;
    TextSearch::Options m_options;
    QList<int> m_pageCounts;   // occurrences per page, for the pages counted
    int m_counted = 0;
    bool m_countComplete = false;
    void forgetCount();
};

} // namespace consumo
