#pragma once

#include "export/ExportColumn.h"
#include "export/ExportRows.h"

namespace consumo {

class SafeFileWriter;

// Rows as an XLSX workbook through libxlsxwriter, in constant memory: the
// sheet "Consumo" with a bold, frozen header row of the columns' headers and
// an autofilter over the rows written; numbers as numbers with their column's
// format, keeping every digit the rows have behind it (a whole number of more
// than the 15 digits a spreadsheet keeps, such as a long code, is written as
// its digits, as text), dates as dates ("dd/mm/yyyy"), texts as texts (never formulas). The
// sheet "Filtro" holds the filter lines, one per row.
class XlsxWriter {
public:
    explicit XlsxWriter(QList<ExportColumn> columns);

    void setFilterLines(const QStringList &lines) { m_filterLines = lines; }
    void setProgressHandler(ExportProgress handler) { m_progress = std::move(handler); }

    // Writes the file at path; an existing file is replaced only once the
    // workbook is complete, so a failure leaves it as it was. Throws
    // OutputFileError when the file cannot be written, ExportError when the
    // rows do not fit a sheet. Returns the rows written.
    qint64 write(ExportRows &rows, const QString &path);
    // The same through a writer made (and maybe opened) by the caller.
    qint64 write(ExportRows &rows, SafeFileWriter &out);

    static QString rowsSheetName();   // "Consumo"
    static QString filterSheetName(); // "Filtro"

private:
    QList<ExportColumn> m_columns;
    QStringList m_filterLines;
    ExportProgress m_progress;
};

} // namespace consumo
