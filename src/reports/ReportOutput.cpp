#include "reports/ReportOutput.h"

#include "engine/Report.h"
#include "engine/ReportPrinter.h"
#include "reports/ReportPagesDialog.h"

#include <QPrinter>

namespace consumo {

void ReportOutput::printWithDialog(Report &report, QWidget *owner)
{
    QPrinter printer(QPrinter::HighResolution);
    ReportPrinter::print(report, printer, owner);
}

void ReportOutput::printTo(Report &report, QPrinter &printer)
{
    ReportPrinter::print(report.generate(), printer);
}

void ReportOutput::preview(Report &report, QWidget *owner)
{
    ReportPagesDialog window(owner);   // the preview window
    window.Execute(report);
}

} // namespace consumo
