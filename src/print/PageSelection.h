#pragma once

#include <QList>
#include <limits>

class QPrinter;

namespace consumo {

// Which pages of a report a print job takes and in which order: a range, odd
// or even pages only, first page first or last page first. Page numbers are
// the report's own, from 1.
struct PageSelection {
    enum class Parity { All, Odd, Even };

    int first = 1;
    int last = std::numeric_limits<int>::max(); // the report may end earlier
    Parity parity = Parity::All;
    bool reverse = false;
    int repeat = 1; // each page this many times in a row (uncollated copies)

    bool takes(int page) const;
    // The pages taken from a report of pageCount pages, in printing order,
    // each repeated.
    QList<int> pages(int pageCount) const;
    // The range and order chosen for the printer. The odd/even choice of a
    // print queue comes separately (it travels as a queue option).
    static PageSelection of(const QPrinter &printer);
};

} // namespace consumo
