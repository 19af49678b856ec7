#include "engine/ReportPrinter.h"

#include "engine/PageRenderer.h"
#include "engine/Report.h"
#include "errors/ModuleError.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace consumo {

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
    PageDocument blank;
    blank.title = report.layout().title;
    blank.paperSize = report.layout().paperSize;
    setUp(printer, blank);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, report.allowPrintToFile());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    print(report.generate(), printer);
    return true;
}

void ReportPrinter::print(const PageDocument &document, QPrinter &printer)
{
    setUp(printer, document);
    int first = 1;
    int last = document.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qMax(1, printer.fromPage());
        last = qMin(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    if (first > last)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw ModuleError(QStringLiteral("Não foi possível iniciar a impressão"));
    const qreal pxPerMm = printer.resolution() / 25.4;
    for (int n = first; n <= last; ++n) {
        if (n > first)
            printer.newPage();
        PageRenderer::paint(painter, document.pages.at(n - 1), pxPerMm);
    }
    painter.end();
}

} // namespace consumo
