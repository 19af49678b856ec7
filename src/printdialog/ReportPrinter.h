#pragma once

#include "engine/PageDocument.h"

class QPageLayout;
class QPrinter;
class QWidget;

namespace consumo {

class Report;

// Sends reports to a printer (or, through the print dialog, to a file) as a
// PrintJob, and tells the user what the job could not do: a job held by a
// stopped queue, a choice of the dialog that could not apply.
class ReportPrinter {
public:
    // The print dialog first, showing the report's own page (A4 portrait) and
    // starting afresh with all pages, first page first, one copy; when
    // accepted, generates the report (raising its print events) and prints it
    // page by page. A page, orientation or margins chosen in the dialog do not
    // apply: the user is told so. False when the user cancelled.
    static bool print(Report &report, QPrinter &printer, QWidget *parent = nullptr);
    // Prints a generated document.
    static void print(const PageDocument &document, QPrinter &printer);
    // Generates the report (raising its print events) page by page onto the
    // printer as it is set up; keeps no page (a reverse order keeps where each
    // page starts). parent: of the notice of a stopped queue.
    static void printWithoutDialog(Report &report, QPrinter &printer, QWidget *parent = nullptr);
    // Paper, orientation and job name of the document, no margins.
    static void setUp(QPrinter &printer, const PageDocument &document);

    // The file print to file proposes for a title: in the folder last printed
    // to in this session (the home folder at first), named after the title.
    static QString proposedFile(const QString &title);
    // What a user chose in the dialog that the report's fixed page cannot
    // take, as a message; empty when nothing.
    static QString ignoredChoices(const QPageLayout &fixed, const QPageLayout &chosen);
};

} // namespace consumo
