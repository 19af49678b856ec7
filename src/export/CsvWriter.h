#pragma once

#include "export/ExportColumn.h"
#include "export/ExportRows.h"

class QIODevice;

namespace consumo {
class SafeFileWriter;
}

namespace consumo {

// Rows as CSV for a spreadsheet in Brazilian Portuguese: UTF-8 with a
// byte-order mark, ";" between fields, CRLF line ends, decimal comma whatever
// the workstation's locale, no thousands separators, numbers with the
// decimals their column's display format prints (every digit where it has
// none), dates "dd/mm/yyyy" (timestamps "dd/mm/yyyy hh:mm:ss"), and RFC 4180
// quotes: a field holding ";", a quote, CR or LF is quoted, inner quotes
// doubled. A text cell that a spreadsheet would read as a formula (it starts
// with "=", "+", "-", "@", a tab or a carriage return) is written behind an
// apostrophe; numbers and dates are never texts. The first line holds the
// columns' headers. Rows are written as
// they are read; nothing is kept.
class CsvWriter {
public:
    explicit CsvWriter(QList<ExportColumn> columns);

    void setProgressHandler(ExportProgress handler) { m_progress = std::move(handler); }

    // Writes the file at path through a SafeFileWriter: an existing file is
    // replaced only once every row is written, so a failure leaves it as it
    // was; a link, device, FIFO or folder there is refused. Throws OutputFileError
    // when the file cannot be written. Returns the rows written.
    qint64 write(ExportRows &rows, const QString &path);
    // The same through a writer made (and maybe opened) by the caller.
    qint64 write(ExportRows &rows, SafeFileWriter &out);
    // Writes to an open device; name is the file named in messages.
    qint64 write(ExportRows &rows, QIODevice &out, const QString &name = QString());

private:
    QList<ExportColumn> m_columns;
    ExportProgress m_progress;
};

} // namespace consumo
