#pragma once

#include "engine/PageDocument.h"

namespace consumo {

class Report;

// Writes pages to a PDF file (fonts embedded as subsets).
class PdfExporter {
public:
    // A generated document. Throws ModuleError.
    static void write(const PageDocument &document, const QString &path);
    // Generates the report (raising its print event) page by page into the
    // file, keeping no page. Throws ModuleError.
    static void write(Report &report, const QString &path);
};

} // namespace consumo
