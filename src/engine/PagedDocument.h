#pragma once

#include "engine/LaidOutPage.h"
#include "engine/PageCheckpoint.h"

#include <QObject>
#include <QSizeF>
#include <list>
#include <memory>

class QTimer;

namespace consumo {

class Paginator;
class Report;

// A generated report whose pages are laid out only as far as they are asked
// for. It keeps a checkpoint per page instead of the page, lays a page out
// again from its checkpoint when it is shown, and holds a few recent pages.
// The pages after the first are counted in small steps from the event loop,
// so a window stays responsive and the page count grows while the user reads.
class PagedDocument : public QObject {
    Q_OBJECT

public:
    explicit PagedDocument(Report &report, QObject *parent = nullptr);
    ~PagedDocument() override;

    // Raises the report's before-print event and lays out the first page.
    // Throws like Report::generate(); the document stays empty then.
    void begin();
    // Lays out further pages in order for about budgetMs (at least one page).
    // Returns true while pages remain. A failure stops the document where it
    // is and goes on to the caller.
    bool layOutMore(int budgetMs);
    // Goes on with layOutMore from the event loop until every page is known,
    // cancel() is called or a step fails (reported at the exception boundary).
    void layOutInBackground();
    // Stops counting pages: the pages known so far make the document.
    void cancel();

    bool isStarted() const { return m_paginator != nullptr; }
    bool isLayingOut() const;      // the background steps are running
    bool isComplete() const;       // no more pages will come
    bool wasCancelled() const { return m_stopped; }
    int pageCount() const { return int(m_starts.size()); } // pages known so far

    QString title() const;
    QSizeF paperSize() const;

    // Page `index` (0-based, below pageCount()) with its outline node, laid
    // out again from its checkpoint unless it is one of the last few asked for.
    LaidOutPage page(int index);
    static constexpr int CachedPages = 6;

signals:
    void pageCountChanged(int count);
    void finished();   // complete, cancelled or stopped by a failure

private:
    void step();
    void stop();
    void remember(int index, const LaidOutPage &page);

    Report &m_report;
    std::unique_ptr<Paginator> m_paginator;
    QList<PageCheckpoint> m_starts; // where each known page starts
    PageCheckpoint m_next;          // where the next page starts
    bool m_stopped = false;
    bool m_inStep = false;
    QTimer *m_timer = nullptr;
    std::list<std::pair<int, LaidOutPage>> m_cache; // most recently used first
};

} // namespace consumo
