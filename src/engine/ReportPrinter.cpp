#include "engine/ReportPrinter.h"

#include "engine/PageRenderer.h"
#include "engine/PageStream.h"
#include "engine/Report.h"
#include "base/ModuleError.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <functional>
#include <limits>

namespace consumo {

namespace {

PageDocument blankOf(const Report &report)
{
    PageDocument blank;
    blank.title = report.layout().title;
    blank.paperSize = report.layout().paperSize;
    return blank;
}

// Prints the pages nextPage hands out that fall in the printer's page range,
// and stops asking after the last of the range.
void printPages(QPrinter &printer, const std::function<bool(Page &)> &nextPage)
{
    int first = 1;
    int last = std::numeric_limits<int>::max();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qMax(1, printer.fromPage());
        if (printer.toPage() > 0)
            last = printer.toPage();
    }
    if (first > last)
        return;
    QPainter painter;
    const qreal pxPerMm = printer.resolution() / 25.4;
    Page page;
    for (int n = 1; n <= last && nextPage(page); ++n) {
        if (n < first)
            continue;
        if (!painter.isActive()) {
            if (!painter.begin(&printer))
                throw ModuleError(QStringLiteral("Não foi possível iniciar a impressão"));
        } else {
            printer.newPage();
        }
        PageRenderer::paint(painter, page, pxPerMm);
    }
    if (painter.isActive())
        painter.end();
}

} // namespace

void ReportPrinter::setUp(QPrinter &printer, const PageDocument &document)
{
    const QPageSize size(document.paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    printer.setPageSize(size);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true); // the page model measures from the paper's edge
    printer.setDocName(document.title.isEmpty() ? QStringLiteral("Report") : document.title);
}

bool ReportPrinter::print(Report &report, QPrinter &printer, QWidget *parent)
{
    setUp(printer, blankOf(report));
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, report.allowPrintToFile());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printWithoutDialog(report, printer);
    return true;
}

void ReportPrinter::print(const PageDocument &document, QPrinter &printer)
{
    setUp(printer, document);
    int next = 0;
    printPages(printer, [&](Page &page) {
        if (next >= document.pageCount())
            return false;
        page = document.pages.at(next++);
        return true;
    });
}

void ReportPrinter::printWithoutDialog(Report &report, QPrinter &printer)
{
    setUp(printer, blankOf(report));
    PageStream stream(report);
    printPages(printer, [&](Page &page) {
        if (!stream.hasNext())
            return false;
        page = stream.next().page;
        return true;
    });
}

} // namespace consumo
