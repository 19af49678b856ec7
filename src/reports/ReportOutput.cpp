/*
 * Hands a report to the printer, with or without a dialog, or to the preview window.
 */
#include "reports/ReportOutput.h"

#include "engine/Report.h"
#include "printdialog/ReportPrinter.h"
#include "forms/TF_Preview.h"
#include "reports/ReportFileExport.h"

#include <QPrinter>

namespace consumo {

void ReportOutput::printWithDialog(Report &report, QWidget *owner)
{
    QPrinter printer(QPrinter::HighResolution);
    ReportPrinter::print(report, printer, owner);
}

void ReportOutput::printTo(Report &report, QPrinter &printer)
{
    ReportPrinter::printWithoutDialog(report, printer);
}

void ReportOutput::preview(Report &report, QWidget *owner)
{
    // Declared before the window so that it is destroyed after it: the window is given a pointer
    // to the exporter.
    ReportFileExport exporter(report);
    TF_Preview window(owner);
    window.setExport(&exporter);
    window.Execute(report);
}

} // namespace consumo
