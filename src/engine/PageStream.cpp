#include "engine/PageStream.h"

#include "engine/Report.h"

namespace consumo {

PageStream::PageStream(Report &report)
    : m_paginator(report, report.beginGeneration()), m_next(m_paginator.start())
{
}

LaidOutPage PageStream::next()
{
    return m_paginator.layOut(m_next);
}

} // namespace consumo
