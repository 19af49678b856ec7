/*
 * Decides which report pages a job takes: pages() lists those that takes() accepts, and of() reads
 * range and order from the printer, leaving parity and repeat at their defaults.
 */
#include "print/PageSelection.h"

#include <QPrinter>

namespace consumo {

bool PageSelection::takes(int page) const
{
    if (page < first || page > last)
        return false;
    switch (parity) {
    case Parity::Odd:
        return page % 2 == 1;
    case Parity::Even:
        return page % 2 == 0;
    case Parity::All:
        break;
    }
    return true;
}

QList<int> PageSelection::pages(int pageCount) const
{
    // Reversal comes before repetition. For 5 pages with first 2, odd, reverse and repeat 2: 3, 5
    // becomes 5, 3, then 5, 5, 3, 3.
    QList<int> taken;
    for (int page = qMax(1, first); page <= qMin(pageCount, last); ++page) {
        if (takes(page))
            taken.append(page);
    }
    if (reverse)
        std::reverse(taken.begin(), taken.end());
    QList<int> repeated;
    for (const int page : taken)
        repeated.append(QList<int>(qMax(1, repeat), page));
    return repeated;
}

PageSelection PageSelection::of(const QPrinter &printer)
{
    PageSelection selection;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        selection.first = printer.fromPage();
        if (printer.toPage() > 0)
            selection.last = printer.toPage();
    }
    selection.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    return selection;
}

} // namespace consumo
