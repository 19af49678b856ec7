/*
 * Writes a report to PDF, CSV or XLSX and proposes a file name from the period of its rows. A
 * write copies the report, puts a progress-telling row source under the copy, and sends either the
 * pages or the rows into a SafeFileWriter that is committed last. Row exports first run the print
 * events that fill captions, then take their columns from the layout.
 */
#include "reports/ReportFileExport.h"

#include "base/FileWriteError.h"
#include "base/ModuleError.h"
#include "base/ModuleFormats.h"
#include "base/SafeFileWriter.h"
#include "pdf/PdfExporter.h"
#include "engine/Report.h"
#include "engine/RowSource.h"
#include "export/CsvWriter.h"
#include "export/ExportError.h"
#include "export/LayoutColumns.h"
#include "export/ReportHeaderLines.h"
#include "export/RowSourceRows.h"
#include "export/XlsxWriter.h"
#include "reports/ProgressRowSource.h"
#include "reports/ReportLayoutLabels.h"

#include <QFile>

namespace consumo {

namespace {

const QString kFirstDay = QStringLiteral("P_DATA_INICIAL");
const QString kLastDay = QStringLiteral("P_DATA_FINAL");

// Gives the row source as a reference, so callers need no null test; a report without one ends in
// a ModuleError.
const RowSource &rowsOf(const Report &report)
{
    if (!report.rowSource())
        throw ModuleError(QStringLiteral("O relatório não tem dados para exportar."));
    return *report.rowSource();
}

// The page header's filter lines with the values the pages print: the
// chosen company's line and the period of the rows (the batch program takes
// the same values from its filter).
QStringList filterLines(const Report &report)
{
    // The callback is asked for the value of a header field. Fields of ppBDEEmp come from the
    // named source at the row it reports, the two period dates from row 0, and others yield an
    // empty text.
    return ReportHeaderLines::of(report, [&report](const LayoutElement &field) {
        if (field.pipeline.compare(QLatin1String("ppBDEEmp"), Qt::CaseInsensitive) == 0) {
            int row = 0;
            const RowSource *company = report.namedSource(field.pipeline, &row);
            return company ? company->value(row, field.field).toString() : QString();
        }
        if (field.field.compare(kFirstDay, Qt::CaseInsensitive) == 0
            || field.field.compare(kLastDay, Qt::CaseInsensitive) == 0)
            return formatShortDate(rowsOf(report).value(0, field.field).toDate());
        return QString();
    });
}

// The rows under the layout's captions, after the before-print event and the
// band that writes the commitment column's caption have run, as the pages
// print them.
void writeRows(Report &report, const RowSource &rows, PreviewExport::Format format, SafeFileWriter &file)
{
    // The events have to run before the columns are described below, or the commitment caption
    // would not yet be written.
    report.beginGeneration();
    const ReportLayoutLabels &labels = ReportLayoutLabels::of(report.name());
    // Empty in the summary layouts, which have no such band to raise.
    if (!labels.commitmentBand.isEmpty())
        report.raiseBandBeforePrint(labels.commitmentBand);
    RowSourceRows exported(rows);
    const QList<ExportColumn> columns = LayoutColumns::describe(report, exported.fieldNames(), ReportLayoutLabels::exportHeaders());
    if (format == PreviewExport::Format::Csv) {
        // CSV ends here, without the filter lines that the XLSX gets.
        CsvWriter(columns).write(exported, file.device());
        return;
    }
    XlsxWriter writer(columns);
    writer.setFilterLines(filterLines(report));
    writer.write(exported, file);
}

} // namespace

ReportFileExport::ReportFileExport(const Report &report) : m_report(report) {}

QString ReportFileExport::reportName() { return QStringLiteral("Consumo por Objeto de Custo"); }

// Adds the period when both dates are valid, then cleans the whole name, so characters from either
// part are covered: "A/B: C." without dates becomes "A-B- C".
QString ReportFileExport::fileNameOf(const QString &name, const QDate &firstDay, const QDate &lastDay)
{
    QString out = name;
    if (firstDay.isValid() && lastDay.isValid())
        out += QStringLiteral(" %1 a %2").arg(firstDay.toString(u"dd-MM-yyyy"), lastDay.toString(u"dd-MM-yyyy"));
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"'
            || c == u'<' || c == u'>' || c == u'|')
            c = u'-';
    }
    // Windows drops trailing dots and spaces; a name never starts hidden.
    while (out.endsWith(u'.') || out.endsWith(u' '))
        out.chop(1);
    while (out.startsWith(u'.') || out.startsWith(u' '))
        out.remove(0, 1);
    // A name made only of dots and spaces is empty by now and falls back to the report's name.
    return out.isEmpty() ? reportName() : out;
}

QString ReportFileExport::proposedName() const
{
    const RowSource *rows = m_report.rowSource();
    // Row 0 is read only when it exists; without rows the name carries no period.
    if (!rows || rows->rowCount() == 0)
        return fileNameOf(reportName(), {}, {});
    return fileNameOf(reportName(), rows->value(0, kFirstDay).toDate(), rows->value(0, kLastDay).toDate());
}

void ReportFileExport::write(Format format, const QString &path, const Progress &progress)
{
    Report report = m_report;
    // rowsOf() throws here when there is no data, before the target file is opened. The source
    // must live until writing ends, because the copy is given its address.
    const ProgressRowSource rows(rowsOf(m_report), progress);
    report.setRowSource(&rows);

    SafeFileWriter file = SafeFileWriter::forPath(path);
    file.open();
    try {
        if (format == Format::Pdf) {
            PdfExporter::write(report, file.device());
        } else {
            writeRows(report, rows, format, file);
        }
    } catch (const ModuleError &e) {
        // Only a ModuleError passes through the writer here; an exception of another type, such as
        // one from the progress handler, leaves directly and skips the commit.
        file.rethrowForTarget(e);
    }
    file.commit();
}

} // namespace consumo
