/*
 * Takes one report request from the command line to a finished file, or to a text on standard
 * output, and turns the outcome into an exit status. run parses the arguments, answers the help,
 * version and SQL requests itself, and otherwise opens the output before produce connects to the
 * database. produce completes a copy of the filter, builds the run and hands it to writePdf or
 * exportRows according to the output's format. Standard exceptions thrown along the way end in the
 * single catch of run.
 */
#include "cli/BatchReport.h"

#include "cli/BatchSession.h"
#include "cli/CommandLine.h"
#include "cli/ExitStatus.h"
#include "cli/FilterDescriptions.h"
#include "cli/OutputFile.h"
#include "cli/Progress.h"
#include "cli/StandardError.h"
#include "cli/StatementListing.h"
#include "base/ModuleFormats.h"
#include "engine/Report.h"
#include "export/CsvWriter.h"
#include "export/LayoutColumns.h"
#include "export/QueryRows.h"
#include "export/ReportHeaderLines.h"
#include "export/XlsxWriter.h"
#include "reports/CompanyList.h"
#include "reports/ReportCaptions.h"
#include "reports/ReportLayoutLabels.h"
#include "reports/ReportRun.h"
#include "rows/ForwardQueryRowSource.h"

#include <QDate>
#include <QScopeGuard>
#include <cstdio>

namespace consumo {

namespace {

// Closes the run's statements however the output ends.
struct ClosedAtEnd {
    // Held by reference, so the run must outlive this object; here it is a local of produce, which
    // calls both writers.
    ReportRun &run;
    ~ClosedAtEnd() { run.close(); }
};

// Writes a text to standard output: written only when all of it got there.
int printed(const QString &text)
{
    // Output is buffered, so a full disk may only show at the flush. Flushing here lets the exit
    // status still report it.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? ExitStatus::Written : ExitStatus::Failed;
}

} // namespace

int BatchReport::run(const QStringList &arguments)
{
    // Declared outside the try, so that finish can be called after a success and after a failure
    // alike.
    Progress progress;
    ExitStatus status;
    try {
        // The date is read once: a run started around midnight still gets the same default for
        // both ends of the period.
        const BatchOptions options = CommandLine::parse(arguments, QDate::currentDate());
        if (options.help) {
            return printed(CommandLine::helpText());
        }
        if (options.version) {
            return printed(CommandLine::versionText() + QLatin1Char('\n'));
        }
        if (options.showSql) {
            return printed(StatementListing::of(options));
        }
        // Opened before produce connects, so a failure here costs no query. On an exception this
        // object is destroyed before the catch body runs.
        OutputFile output(options.output);
        output.open();
        produce(options, output, progress);
        progress.show(QStringLiteral("Arquivo gravado: ") + output.path());
    } catch (const std::exception &) {
        // The current exception is handed over whole, so its dynamic type is still available for
        // choosing the status.
        status = ExitStatus::of(std::current_exception());
    }
    progress.finish();
    if (status.code != ExitStatus::Written)
        std::fprintf(StandardError::stream(), "%s: %s\n", qPrintable(CommandLine::programName()),
                     status.message.toLocal8Bit().constData());
    return status.code;
}

void BatchReport::produce(const BatchOptions &options, OutputFile &output, Progress &progress)
{
    // Comes before the filter's dates are formatted: exportRows puts them through formatShortDate,
    // giving 05/03/2024 for 5 March 2024.
    setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    progress.show(QStringLiteral("Conectando ao banco de dados..."));
    // Declared before companies and run, hence destroyed after them: the connection stays attached
    // while they are torn down.
    BatchSession session(options.connection, options.filter.company);

    CompanyList companies;
    companies.open();
    // The options are const, so the descriptions go into a copy. It must be filled before the
    // lambda below captures it by value.
    ReportFilter filter = options.filter;
    FilterDescriptions::fill(filter, companies);
    const bool unified = ReportRun::readPlanoContaUnificado();
    // Both lambdas return captured copies, so the run gets the same answers however often it asks.
    // companies goes in as a pointer and must outlive the run.
    ReportRun run({[filter] { return filter; }, [unified] { return unified; }, &companies});

    progress.show(QStringLiteral("Consultando o consumo..."));
    if (output.format() == OutputFile::Format::Pdf) {
        writePdf(run, filter, output, progress);
        return;
    }
    exportRows(run, filter, companies, output, progress);
}

void BatchReport::writePdf(ReportRun &run, const ReportFilter &filter, OutputFile &output, Progress &progress)
{
    // Rows stream from the server into the pages, which are written one by
    // one: the engine holds a page's rows and a group's look-ahead, so memory
    // does not follow the row count.
    Report &report = run.prepare(ReportRun::Reading::ForwardLater);
    const ClosedAtEnd closer{run};
    report.setTitle(ReportRun::documentTitle(filter));
    const ForwardQueryRowSource rows(run.forwardRows());
    const RowSource *whole = report.rowSource();
    report.setRowSource(&rows);
    // Locals are destroyed in reverse order: the report gets its own row source back, then rows
    // goes, and only then does closer close the statements. Otherwise the report would be left
    // pointing at a dead local.
    const auto restore = qScopeGuard([&] { report.setRowSource(whole); });
    progress.show(QStringLiteral("Gerando o PDF..."));
    output.writePdf(report);
}

void BatchReport::exportRows(ReportRun &run, const ReportFilter &filter, const CompanyList &companies,
                             OutputFile &output, Progress &progress)
{
    // Rows stream from the server into the writer: memory does not follow
    // the row count.
    Report &report = run.prepare(ReportRun::Reading::Forward);
    const ClosedAtEnd closer{run};
    // The captions the layout's print handlers would write: the export's
    // headers and filter lines are the printed report's.
    const ReportLayoutLabels &labels = ReportLayoutLabels::of(report.name());
    // An empty name means that there is no such band to raise for this report. The captions have
    // to be in place before the columns and filter lines are read from the report below.
    if (!labels.commitmentBand.isEmpty())
        report.raiseBandBeforePrint(labels.commitmentBand);
    report.setLabelCaption(labels.warehouse, ReportCaptions::warehouse(filter.warehouse, report.name()));

    ForwardQueryRows rows(run.forwardRows());
    const QList<ExportColumn> columns = LayoutColumns::describe(report, rows.fieldNames(), ReportLayoutLabels::exportHeaders());
    const ExportProgress shown = [&progress](qint64 written) { progress.rowsWritten(written); };

    if (output.format() == OutputFile::Format::Csv) {
        CsvWriter writer(columns);
        writer.setProgressHandler(shown);
        writer.write(rows, output.writer());
        return;
    }
    XlsxWriter writer(columns);
    writer.setProgressHandler(shown);
    writer.setFilterLines(ReportHeaderLines::of(report, [&](const LayoutElement &field) {
        // The pipeline is tested before the field name, so a company field takes its value from
        // the list's current row whatever it is called. The two period fields come from the
        // filter, and other fields give an empty text.
        if (field.pipeline.compare(QLatin1String("ppBDEEmp"), Qt::CaseInsensitive) == 0)
            return companies.rows().value(companies.currentRow(), field.field).toString();
        if (field.field.compare(QLatin1String("P_DATA_INICIAL"), Qt::CaseInsensitive) == 0)
            return formatShortDate(filter.firstDay);
        if (field.field.compare(QLatin1String("P_DATA_FINAL"), Qt::CaseInsensitive) == 0)
            return formatShortDate(filter.lastDay);
        return QString();
    }));
    writer.write(rows, output.writer());
}

} // namespace consumo
