/*
 * Looks for occurrences page by page within a time budget, and has the document lay out more pages
 * when the known ones run out. A search is set up by start() and then driven by repeated resume()
 * calls until the outcome is no longer Pending. Counting runs separately, with its own list of
 * hits per page, which also serves to number the current occurrence. Changing the text or options
 * resets both the current occurrence and the count.
 */
#include "engine/PagedSearch.h"

#include "engine/PagedDocument.h"

#include <QElapsedTimer>

namespace consumo {

namespace {

// Orders hits by item, then by offset; pages are not compared, so both hits must come from the
// same page.
bool before(const TextSearch::Hit &a, const TextSearch::Hit &b)
{
    return a.item < b.item || (a.item == b.item && a.offset < b.offset);
}

} // namespace

void PagedSearch::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_current = {};
    forgetCount();
}

void PagedSearch::setOptions(const TextSearch::Options &options)
{
    if (options == m_options)
        return;
    m_options = options;
    m_current = {};
    forgetCount();
}

void PagedSearch::forgetCount()
{
    m_pageCounts.clear();
    m_counted = 0;
    m_countComplete = false;
}

bool PagedSearch::countMore(int budgetMs)
{
    if (m_text.isEmpty())
        m_countComplete = true;
    QElapsedTimer clock;
    clock.start();
    while (!m_countComplete) {
        const int page = int(m_pageCounts.size());
        if (page >= m_document.pageCount()) {
            // Running out of known pages ends the count only when the document will grow no
            // further; otherwise more are laid out and a later round counts them.
            if (m_document.isComplete() || !m_document.isStarted()) {
                m_countComplete = true;
                break;
            }
            m_document.layOutMore(budgetMs);
        } else {
            const int hits = int(hitsOn(page).size());
            m_pageCounts.append(hits);
            m_counted += hits;
        }
        if (clock.elapsed() >= budgetMs)
            break;
    }
    return !m_countComplete;
}

int PagedSearch::currentOrdinal() const
{
    if (!m_current.isValid() || m_current.page >= m_pageCounts.size())
        return 0;
    // With page counts 2, 0 and 3, the second hit on page index 2 is number 2 + 0 + 1 + 1 = 4.
    int before = 0;
    for (int page = 0; page < m_current.page; ++page)
        before += m_pageCounts.at(page);
    const QList<TextSearch::Hit> hits = hitsOn(m_current.page);
    for (int i = 0; i < hits.size(); ++i) {
        if (hits.at(i).item == m_current.item && hits.at(i).offset == m_current.offset)
            return before + i + 1;
    }
    return 0;
}

void PagedSearch::start(Direction direction, int fromPage)
{
    m_direction = direction;
    m_page = fromPage;
    m_after = m_current.isValid() && m_current.page == fromPage ? m_current : TextSearch::Hit{};
}

PagedSearch::Outcome PagedSearch::resume(int budgetMs)
{
    if (m_text.isEmpty())
        return Outcome::NotFound;
    QElapsedTimer clock;
    clock.start();
    const bool forward = m_direction == Direction::Forward;
    do {
        if (m_page < 0)
            return Outcome::NotFound;
        if (m_page >= m_document.pageCount()) {
            if (m_document.isComplete() || !m_document.isStarted())
                return Outcome::NotFound;
            m_document.layOutMore(budgetMs);
            // In a do-while, continue goes to the condition, so the time budget is still checked
            // after a layout.
            continue;
        }
        const QList<TextSearch::Hit> hits = hitsOn(m_page);
        const TextSearch::Hit *found = nullptr;
        if (forward) {
            for (const TextSearch::Hit &hit : hits) {
                if (!m_after.isValid() || before(m_after, hit)) {
                    found = &hit;
                    break;
                }
            }
        } else {
            for (auto it = hits.crbegin(); it != hits.crend(); ++it) {
                // Walking from the last hit, the first one before m_after is the nearest: with
                // offsets 3, 10 and 20 in one item and m_after at 10, backward takes 3 and forward
                // takes 20.
                if (!m_after.isValid() || before(*it, m_after)) {
                    found = &*it;
                    break;
                }
            }
        }
        if (found) {
            // Changed on success only, so a search that finds nothing leaves the previous
            // occurrence current.
            m_current = *found;
            m_after = m_current;
            return Outcome::Found;
        }
        // The limit belongs to the page just left; the next page is searched whole.
        m_after = {};
        m_page += forward ? 1 : -1;
    } while (clock.elapsed() < budgetMs);
    return Outcome::Pending;
}

QList<TextSearch::Hit> PagedSearch::hitsOn(int page) const
{
    if (m_text.isEmpty() || page < 0 || page >= m_document.pageCount())
        return {};
    return TextSearch::findAll(m_document.page(page).page, page, m_text, m_options);
}

} // namespace consumo
