#pragma once

class QPrinter;
class QWidget;

namespace consumo {

class Report;

// Where a run's layout goes.
class ReportOutput {
public:
    // The print dialog over the default printer (printing to a file
    // allowed when the report allows it); prints when the user accepts. Throws
    // ModuleError when the print server does not take the job.
    static void printWithDialog(Report &report, QWidget *owner);
    // Straight to a printer that is already set up, a PDF file for example.
    static void printTo(Report &report, QPrinter &printer);
    // The preview window, modal, with its "Exportar" writing the report to
    // PDF, CSV or XLSX; released when it closes, also after a failure.
    static void preview(Report &report, QWidget *owner);
};

} // namespace consumo
