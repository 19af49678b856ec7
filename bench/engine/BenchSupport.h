#pragma once

#include "engine/MemoryRowSource.h"
#include "engine/Report.h"

#include <QList>

class QPainter;

namespace consumo::bench {

// Resident memory in KiB ("VmRSS:", "VmHWM:"), from /proc: the benchmarks run on Linux only.
long residentKiB(const char *key);
// Resident memory after handing the allocator's free pages back to the system.
long trimmedResidentKiB();
// Bytes in use on the C heap (live allocations), in KiB.
long liveHeapKiB();
// A result shaped like the family / cost object / material statement:
// 50 materials per cost object, 10 cost objects per family.
MemoryRowSource rowsFor(int count);
// ppReport_FOM over the rows, its user line written.
Report fomReport(const MemoryRowSource &rows);
// The floor's drawing: every text item of the page at its place, nothing else.
void drawTexts(QPainter &painter, const Page &page);
qreal median(QList<qreal> values);

} // namespace consumo::bench
