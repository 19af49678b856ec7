/*
 * Turns the C library's null pointers and status codes into exceptions with Portuguese messages.
 * The constructor opens the workbook, sheets and formats are then made from it, and close() hands
 * it back to the library, which assembles the file. The status of a cell write goes through
 * check(), as does that of the close itself. Once close() has run m_workbook is null, so no sheet
 * or format may be asked for after it.
 */
#include "export/XlsxWorkbook.h"

#include "export/ExportError.h"

#include <QDir>
#include <QFile>
#include <xlsxwriter.h>

namespace consumo {

XlsxWorkbook::XlsxWorkbook(const QByteArray &nativePath, const QByteArray &scratchFolder, const QString &shownPath)
    : m_path(shownPath), m_scratchFolder(scratchFolder)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // tmpdir is a non-const char pointer, hence data(); the bytes belong to the member, which
    // outlives the workbook freed in the destructor's body.
    options.tmpdir = m_scratchFolder.data();
    m_workbook = workbook_new_opt(nativePath.constData(), &options);
    // A constructor that throws runs no destructor; with a null workbook there is nothing to free.
    if (!m_workbook)
        throw ExportError(QStringLiteral("Não foi possível iniciar a planilha %1.").arg(shownPath));
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

lxw_worksheet *XlsxWorkbook::addSheet(const QString &name)
{
    lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, name.toUtf8().constData());
    if (!sheet)
        throw OutputFileError(QStringLiteral("Não foi possível gravar o arquivo %1: a pasta %2 não aceita os arquivos "
                                             "provisórios da folha \"%3\".")
                                  .arg(m_path, QFile::decodeName(m_scratchFolder), name),
                              m_path);
    return sheet;
}

lxw_format *XlsxWorkbook::addFormat()
{
    lxw_format *format = workbook_add_format(m_workbook);
    if (!format)
        throw ExportError(QStringLiteral("Memória insuficiente para gravar a planilha."));
    return format;
}

void XlsxWorkbook::close()
{
    // The member is cleared before check() can throw: the destructor run by the unwinding then
    // finds null and does not free the workbook twice.
    lxw_workbook *workbook = m_workbook;
    m_workbook = nullptr; // freed by the close, whatever its outcome
    check(workbook_close(workbook));
}

void XlsxWorkbook::check(int status, const QString &place) const
{
    const auto error = lxw_error(status);
    // Carries its own leading space and brackets, so it joins the sentence directly: "linha 3"
    // becomes " (linha 3)", and an empty place leaves no gap.
    const QString where = place.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(place);
    switch (error) {
    case LXW_NO_ERROR:
        return;
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        // The library says no more than that a file operation failed; the
        // folder (full, read-only, removed) is the usual reason.
        throw OutputFileError(QStringLiteral("Não foi possível gravar o arquivo %1: a gravação da planilha falhou "
                                             "(disco cheio, pasta sem permissão ou removida).").arg(m_path),
                              m_path);
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        throw ExportError(QStringLiteral("Memória insuficiente para gravar a planilha."));
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        throw ExportError(QStringLiteral("Um texto passa de 32 767 caracteres, o máximo de uma célula de planilha%1.")
                              .arg(where));
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        throw ExportError(QStringLiteral("Uma célula fica fora dos limites de uma planilha%1.").arg(where));
    default:
        throw ExportError(QStringLiteral("Não foi possível gravar a planilha%1: erro %2 da biblioteca de planilhas.")
                              .arg(where).arg(status));
    }
}

} // namespace consumo
