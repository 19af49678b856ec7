#pragma once

#include "export/CNumberLocale.h"

#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace consumo {

// Owns one libxlsxwriter workbook in constant-memory mode (each sheet's rows
// go to a temporary file as they are written). The sheets and formats it hands
// out belong to it and live as long as it does. Closing writes the file;
// destroying it unclosed discards everything. The library formats numbers
// with the C library, so the workbook holds the thread to C numbers while it
// lives: the file's bytes do not depend on the user's locale.
class XlsxWorkbook {
public:
    // Writes to the file named by nativePath when closed; the library's
    // scratch files go to scratchFolder. shownPath names the file in messages.
    XlsxWorkbook(const QByteArray &nativePath, const QByteArray &scratchFolder, const QString &shownPath);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    lxw_worksheet *addSheet(const QString &name);
    lxw_format *addFormat();

    // Writes the file. Throws OutputFileError when it cannot be written.
    void close();

    // Throws the export error that a libxlsxwriter status stands for; place
    // names the cell being written ("linha 3, coluna \"Valor\""), empty for
    // the whole workbook. Does nothing on success.
    void check(int status, const QString &place = {}) const;

private:
    CNumberLocale m_cNumbers; // before the workbook is made, after it is freed
    QString m_path;
    QByteArray m_scratchFolder;
    lxw_workbook *m_workbook = nullptr;
};

} // namespace consumo
