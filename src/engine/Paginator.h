#pragma once

#include "engine/LaidOutPage.h"
#include "engine/PageCheckpoint.h"

#include <QDateTime>
#include <memory>

namespace consumo {

class Report;

// Lays a report's rows out into pages, one page at a time. No I/O and no
// drawing: the result is a page model that the renderers draw and the tests
// read. A page starts at a checkpoint and ends at the checkpoint of the
// next, so any page can be laid out again on its own.
class Paginator {
public:
    // `now` feeds the date and time variables. Throws ModuleError when the
    // layout reads a field the rows do not have.
    Paginator(Report &report, const QDateTime &now);
    ~Paginator();
    Paginator(const Paginator &) = delete;
    Paginator &operator=(const Paginator &) = delete;

    // Where the first page starts.
    PageCheckpoint start() const;
    // Lays out the page that starts at `at` and moves `at` on to where the
    // next page starts (atEnd() after the last page). Band events are raised
    // on the report as their bands print; the report's state is taken from
    // `at` first.
    LaidOutPage layOut(PageCheckpoint &at);

private:
    class Run;
    std::unique_ptr<Run> m_run;
};

} // namespace consumo
