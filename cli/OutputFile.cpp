#include "cli/OutputFile.h"

#include "cli/UsageError.h"
#include "reports/ReportOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>

namespace consumo {

OutputFile::OutputFile(const QString &path) : m_path(path), m_writer(QFile::encodeName(path))
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        m_format = Format::Pdf;
    else if (suffix == QLatin1String("csv"))
        m_format = Format::Csv;
    else if (suffix == QLatin1String("xlsx"))
        m_format = Format::Xlsx;
    else
        throw UsageError(QStringLiteral("O arquivo de saída %1 não tem um tipo conhecido: use a extensão .pdf, .csv "
                                        "ou .xlsx.")
                             .arg(path));
}

void OutputFile::open() { m_writer.open(); }

void OutputFile::writePdf(Report &report)
{
    m_writer.open();
    {
        // The printer writes by file name: into the temporary file beside the
        // target. It reports no write error of its own, so the file is checked.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_writer.temporaryPath());
        ReportOutput::printTo(report, printer);
        if (printer.printerState() == QPrinter::Error)
            throw m_writer.failure(QStringLiteral("a impressão em PDF falhou"));
    }
    if (m_writer.temporarySize() <= 0)
        throw m_writer.failure(QStringLiteral("a impressão não gerou nenhuma página"));
    if (!isCompletePdf(m_writer.temporaryPath()))
        throw m_writer.failure(QStringLiteral("o PDF ficou incompleto (disco cheio ou erro de gravação)"));
    m_writer.commit();
}

bool OutputFile::isCompletePdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const qint64 tail = qMin<qint64>(size, 1024);
    if (!file.seek(size - tail))
        return false;
    const QByteArray end = file.read(tail);
    static const QRegularExpression trailer(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const QRegularExpressionMatch m = trailer.match(QString::fromLatin1(end));
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const qint64 offset = m.captured(1).toLongLong(&ok);
    if (!ok || offset < 0 || offset >= size || !file.seek(offset))
        return false;
    return file.read(4) == "xref";
}

} // namespace consumo
