#include "engine/PageStream.h"

#include "engine/Report.h"
#include "engine/RowSource.h"

namespace consumo {

PageStream::PageStream(Report &report)
    : m_paginator(report, report.beginGeneration()), m_next(m_paginator.start()), m_rows(report.rowSource())
{
}

LaidOutPage PageStream::next()
{
    LaidOutPage page = m_paginator.layOut(m_next);
    // A stream never goes back to an earlier page.
    if (m_rows)
        m_rows->release(m_next.earliestRow());
    return page;
}

} // namespace consumo
