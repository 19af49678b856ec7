#pragma once

class QTableView;

namespace consumo {

// How a search grid shows its texts: one line per row, every column as wide
// as its contents once the result is shown and the last one taking the rest
// of the width; a cell whose text must still be cut shows it whole as a
// tool tip.
class GridColumns {
public:
    // Once, when the dialog is made.
    static void prepare(QTableView *grid);
    // After every result: the shown columns fitted to their contents.
    static void fit(QTableView *grid);
};

} // namespace consumo
