#include "cli/OutputFile.h"

#include "cli/UsageError.h"
#include "pdf/PdfExporter.h"
#include "base/ModuleError.h"

#include <QFile>
#include <QFileInfo>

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
    // The engine's own writer checks every write into the temporary file
    // beside the target; the file takes the target's name only when whole.
    try {
        PdfExporter::write(report, m_writer.device());
    } catch (const ModuleError &e) {
        m_writer.rethrowForTarget(e);
    }
    m_writer.commit();
}

} // namespace consumo
