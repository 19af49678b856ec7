#pragma once

#include "engine/PageDocument.h"

#include <QString>
#include <QStringList>

class QPrinter;

namespace consumo {

class Report;

// A report's pages onto a printer as it is set up: the printer's range, page
// set, order and copies are honoured. On a CUPS queue the pages go to the
// print server as one PDF job whose acceptance is checked: a job the server
// refused or never got throws ModuleError instead of vanishing. A file goes
// through SafeFileWriter: complete or not there, never through a link
// (FileWriteError). No window: what the user must be told comes back as text.
class PrintJob {
public:
    // queueOptions: what the print dialog chose for the CUPS queue, as name,
    // value, name... (page set, job hold, banners). The result is what the
    // user must be told about a job the server took (a stopped queue holds
    // it); empty when nothing.
    [[nodiscard]] static QString print(const PageDocument &document, QPrinter &printer, const QStringList &queueOptions);
    // Generates the report (raising its print events) page by page; keeps no
    // page (a reverse order keeps where each page starts).
    [[nodiscard]] static QString print(Report &report, QPrinter &printer, const QStringList &queueOptions);
    // Paper, orientation and job name of the document, no margins.
    static void setUp(QPrinter &printer, const PageDocument &document);
    // The document of no pages that carries a report's title and paper.
    static PageDocument blankOf(const Report &report);
};

} // namespace consumo
