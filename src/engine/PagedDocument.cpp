/*
 * Lays pages out in order, records the checkpoint where each one starts, and rebuilds a page from
 * that checkpoint when the small cache no longer holds it. Counting begins with a successful
 * begin() and goes on through layOutMore(), called directly or from a timer step. Counting and
 * showing share one paginator and one report, so showing an older page has to put the report's
 * state back to where counting stands.
 */
#include "engine/PagedDocument.h"

#include "engine/Paginator.h"
#include "engine/Report.h"
#include "base/ExceptionBoundary.h"

#include <QElapsedTimer>
#include <QTimer>

namespace consumo {

namespace {
// One step of background work: short enough that paints and keys go through
// between steps.
constexpr int kStepMs = 20;
} // namespace

PagedDocument::PagedDocument(Report &report, QObject *parent)
    : QObject(parent), m_report(report)
{
}

PagedDocument::~PagedDocument() = default;

void PagedDocument::begin()
{
    Q_ASSERT(!m_paginator);
    auto paginator = std::make_unique<Paginator>(m_report, m_report.beginGeneration());
    PageCheckpoint at = paginator->start();
    const PageCheckpoint first = at;
    const LaidOutPage page = paginator->layOut(at);
    // Stored only after the first page is laid out: a throw above leaves isStarted() false and no
    // page counted.
    m_paginator = std::move(paginator);
    m_starts.append(first);
    m_next = at;
    remember(0, page);
    emit pageCountChanged(pageCount());
    if (isComplete())
        emit finished();
}

bool PagedDocument::layOutMore(int budgetMs)
{
    if (!isStarted() || isComplete())
        return false;
    QElapsedTimer clock;
    clock.start();
    try {
        do {
            const PageCheckpoint start = m_next;
            m_paginator->layOut(m_next);
            // Appended after layOut(), so a page that throws is not counted.
            m_starts.append(start);
        } while (!m_next.atEnd() && clock.elapsed() < budgetMs);
    } catch (...) {
        m_stopped = true;
        throw;
    }
    return !isComplete();
}

void PagedDocument::layOutInBackground()
{
    if (!isStarted() || isComplete())
        return;
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(0);
        connect(m_timer, &QTimer::timeout, this, &PagedDocument::step);
    }
    m_timer->start();
}

void PagedDocument::step()
{
    // A band event that lets events through must not start a step inside a step.
    if (m_inStep)
        return;
    m_inStep = true;
    const int before = pageCount();
    bool more = false;
    const bool ok = ExceptionBoundary::run([&] { more = layOutMore(kStepMs); });
    m_inStep = false;
    if (pageCount() != before)
        emit pageCountChanged(pageCount());
    // If another caller of layOutMore() has already reached the end, more stays false and this
    // step still stops the timer and emits finished().
    if (!ok || !more)
        stop();
}

void PagedDocument::cancel()
{
    if (!isStarted() || isComplete())
        return;
    // Set before stop(), so that slots on finished() already see isComplete() true.
    m_stopped = true;
    stop();
}

void PagedDocument::stop()
{
    if (m_timer)
        m_timer->stop();
    emit finished();
}

bool PagedDocument::isLayingOut() const
{
    return m_timer && m_timer->isActive();
}

bool PagedDocument::isComplete() const
{
    return m_stopped || (isStarted() && m_next.atEnd());
}

QString PagedDocument::title() const
{
    return m_report.layout().title;
}

QSizeF PagedDocument::paperSize() const
{
    return m_report.layout().paperSize;
}

LaidOutPage PagedDocument::page(int index)
{
    Q_ASSERT(index >= 0 && index < pageCount());
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->first == index) {
            // splice() relinks the entry at the front without copying the page and keeps the
            // iterator valid for the return.
            m_cache.splice(m_cache.begin(), m_cache, it);
            return it->second;
        }
    }
    // A copy, because layOut() moves the checkpoint it is given on to the next page.
    PageCheckpoint at = m_starts.at(index);
    const LaidOutPage page = m_paginator->layOut(at);
    // The next page to count goes on from the state it had.
    m_report.restoreState(m_next.state);
    remember(index, page);
    return page;
}

void PagedDocument::remember(int index, const LaidOutPage &page)
{
    m_cache.emplace_front(index, page);
    if (m_cache.size() > CachedPages)
        m_cache.pop_back();
}

} // namespace consumo
