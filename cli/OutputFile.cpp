#include "cli/OutputFile.h"

#include "cli/UsageError.h"
#include "export/ExportError.h"
#include "reports/ReportOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

namespace consumo {

namespace {
OutputFileError cannotWrite(const QString &path, const QString &reason)
{
    return OutputFileError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, reason), path);
}
} // namespace

OutputFile::OutputFile(const QString &path) : m_path(QFileInfo(path).absoluteFilePath())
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

void OutputFile::checkWritable() const
{
    QSaveFile probe(m_path);
    if (!probe.open(QIODevice::WriteOnly))
        throw cannotWrite(m_path, probe.errorString());
    probe.cancelWriting();
}

void OutputFile::writePdf(Report &report) const
{
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        throw cannotWrite(m_path, out.errorString());
    // The printer writes a file by name: a scratch file first, copied into
    // place once the last page is drawn.
    QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/consumo-XXXXXX.pdf"));
    if (!scratch.open())
        throw cannotWrite(m_path, QStringLiteral("a pasta temporária %1 não aceita arquivos (%2)")
                                      .arg(QDir::tempPath(), scratch.errorString()));
    scratch.close();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(scratch.fileName());
    ReportOutput::printTo(report, printer);

    if (!scratch.open())
        throw cannotWrite(m_path, scratch.errorString());
    if (scratch.size() == 0)
        throw cannotWrite(m_path, QStringLiteral("a impressão não gerou nenhuma página"));
    while (!scratch.atEnd()) {
        const QByteArray block = scratch.read(1 << 16);
        if (block.isEmpty() || out.write(block) != block.size())
            throw cannotWrite(m_path, block.isEmpty() ? scratch.errorString() : out.errorString());
    }
    if (!out.commit())
        throw cannotWrite(m_path, out.errorString());
}

} // namespace consumo
