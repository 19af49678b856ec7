#pragma once

#include "engine/LaidOutPage.h"
#include "engine/Paginator.h"

namespace consumo {

class Report;
class RowSource;

// The pages of one generation in order, each laid out when asked for and
// kept by nobody: what the PDF writer and the printer draw from, so that
// memory does not grow with the report. The rows a page no longer needs are
// released from the report's row source as each page is handed out.
class PageStream {
public:
    // Raises the report's before-print event; throws like Report::generate().
    explicit PageStream(Report &report);

    bool hasNext() const { return !m_next.atEnd(); }
    LaidOutPage next();

private:
    Paginator m_paginator;
    PageCheckpoint m_next;
    const RowSource *m_rows;
};

} // namespace consumo
