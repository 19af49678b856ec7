#pragma once

#include "engine/PageDocument.h"

namespace consumo {

// Writes the page model to a PDF file (fonts embedded as subsets).
class PdfExporter {
public:
    static void write(const PageDocument &document, const QString &path); // throws ModuleError
};

} // namespace consumo
