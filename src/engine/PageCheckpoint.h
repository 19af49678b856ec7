#pragma once

#include "engine/Report.h"

#include <QVarLengthArray>

namespace consumo {

// Where a page starts: the row the paginator was at, the step it was taking
// for that row and the running state (open groups, sums, the captions the
// events wrote). Laying a page out again from here gives the same page.
struct PageCheckpoint {
    // The steps the paginator takes for each row, in order, then at the end.
    enum class Step : quint8 {
        BeginRow,      // find the outermost group that breaks at this row
        CloseGroup,    // group footers of the previous row, innermost first
        OpenGroups,    // restart the sums of the groups that break
        MakeRoom,      // a new page when the group headers would stand alone
        GroupHeader,   // group headers, outermost first
        Accumulate,    // add the row to the sums
        Detail,        // the row's detail band
        CloseAll,      // after the last row: every group footer
        Summary,
        Finish,        // page footer of the last page
        End
    };

    int pageNumber = 1;
    int row = 0;
    int headerRow = 0;     // the row the page header and repeated group headers read
    int currentRow = 0;    // the row the page footer reads
    qint16 level = 0;      // the group a CloseGroup/GroupHeader/CloseAll step is at
    qint16 breakLevel = 0; // outermost group that breaks at `row`
    qint16 openLevels = 0; // groups open, whose headers repeat on a new page
    Step step = Step::BeginRow;
    bool insideBand = false; // the page broke inside a band whose event already ran
    // Running totals, in the paginator's order; kept inline, so thousands of
    // checkpoints make one block of memory rather than a small one each.
    QVarLengthArray<double, 8> sums;
    Report::State state;

    bool atEnd() const { return step == Step::End; }
    // The earliest row the page that starts here reads, the first row apart:
    // the row before `row` (its footers, the break test) or the rows the
    // headers and the footer carry over.
    int earliestRow() const { return qMax(0, qMin(row - 1, qMin(headerRow, currentRow))); }
};

} // namespace consumo
