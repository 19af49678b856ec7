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
    // print events) and prints it. False when the user cancelled.
    static bool print(Report &report, QPrinter &printer, QWidget *parent = nullptr);
    // Prints a generated document, honouring the printer's page range.
    static void print(const PageDocument &document, QPrinter &printer);
    // Paper, orientation and job name of the document, no margins.
    static void setUp(QPrinter &printer, const PageDocument &document);
};

} // namespace consumo
