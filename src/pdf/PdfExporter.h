#pragma once

#include "engine/PageDocument.h"

class QIODevice;

namespace consumo {

class Report;

// Writes pages to a PDF: text in embedded subsets of its fonts, searchable
// and copyable. The printer and the screen draw through Qt; this path has a
// writer of its own because it is the one that runs over whole reports.
class PdfExporter {
public:
    // A generated document. Throws ModuleError.
    static void write(const PageDocument &document, const QString &path);
    static void write(const PageDocument &document, QIODevice &device);
    // Generates the report (raising its print event) page by page into the
    // file, keeping no page. Throws ModuleError.
    static void write(Report &report, const QString &path);
    static void write(Report &report, QIODevice &device);
};

} // namespace consumo
