#pragma once

#include "engine/PageDocument.h"

class QPrinter;
class QWidget;

namespace consumo {

class Report;

// Sends reports to a printer (or, through the print dialog, to a file).
class ReportPrinter {
public:
    // The print dialog first; when accepted, generates the report (raising its
    // print events) and prints it page by page. False when the user cancelled.
    static bool print(Report &report, QPrinter &printer, QWidget *parent = nullptr);
    // Prints a generated document, honouring the printer's page range.
    static void print(const PageDocument &document, QPrinter &printer);
    // Generates the report (raising its print events) page by page onto the
    // printer as it is set up, honouring its page range; keeps no page.
    static void printWithoutDialog(Report &report, QPrinter &printer);
    // Paper, orientation and job name of the document, no margins.
    static void setUp(QPrinter &printer, const PageDocument &document);
};

} // namespace consumo
