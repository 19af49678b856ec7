// Runs the report with the filter form's defaults over the current month and
// prints the layout to a PDF file, without any window: what ./run does where
// there is no display. It prepares its session as the host does, then drives
// the module's own run classes and printer path (a QPrinter writing PDF); the
// three exports cannot carry a filter or an output file, so this is a program
// of its own, linked with the core library instead of loading the module.
//
//   consumo_demo_pdf --pdf FILE [--conninfo STR] [--dbname NAME] [--company N]
// Exit status: 0 with the PDF written, 2 when the run stopped on its filter,
// 1 on any other failure.

#include "HostSession.h"

#include "data/Database.h"
#include "data/ModuleFormats.h"
#include "errors/ModuleError.h"
#include "reports/CompanyList.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRun.h"
#include "reports/ReportStop.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <cstdio>

using namespace consumo;

namespace {
int fail(const QString &message, int status = 1)
{
    std::fprintf(stderr, "consumo_demo_pdf: %s\n", qPrintable(message));
    return status;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOptions({
        {QStringLiteral("pdf"), QStringLiteral("PDF file to write."), QStringLiteral("file")},
        {QStringLiteral("conninfo"), QStringLiteral("libpq connection string."), QStringLiteral("str")},
        {QStringLiteral("dbname"), QStringLiteral("Database name."), QStringLiteral("name")},
        {QStringLiteral("company"), QStringLiteral("The session's company (its logo)."), QStringLiteral("n"),
         QStringLiteral("1")},
    });
    cli.process(app);
    if (!cli.isSet(QStringLiteral("pdf")))
        return fail(QStringLiteral("--pdf is required"));
    const QString pdf = QFileInfo(cli.value(QStringLiteral("pdf"))).absoluteFilePath();
    QFile::remove(pdf);   // never report a stale file

    HostSession session(cli.value(QStringLiteral("conninfo")), cli.value(QStringLiteral("dbname")));
    if (!session.isOk())
        return fail(QStringLiteral("cannot connect: ") + session.errorMessage());
    if (!session.prepareErpSession(cli.value(QStringLiteral("company")).toDouble()))
        return fail(QStringLiteral("cannot prepare the ERP session: ") + session.lastError());

    Database database(QStringLiteral("Data_Base"));
    database.attach(session.handle());
    setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    try {
        CompanyList companies;
        companies.open();
        companies.locate(0);
        const QDate today = QDate::currentDate();
        const ReportFilter filter =
            ReportFilter::defaults(QDate(today.year(), today.month(), 1),
                                   QDate(today.year(), today.month(), today.daysInMonth()));
        const bool unified = ReportRun::readPlanoContaUnificado();
        ReportRun run({[filter] { return filter; }, [unified] { return unified; }, &companies});
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        run.execute(ReportRun::Destination::Printer,
                    {[&printer](Report &report) { ReportOutput::printTo(report, printer); }, {}});
    } catch (const ReportStop &stop) {
        database.detach();
        return fail(stop.message(), 2);
    } catch (const std::exception &e) {
        database.detach();
        return fail(exceptionMessage(e));
    }
    database.detach();
    if (!QFileInfo::exists(pdf))
        return fail(QStringLiteral("no PDF was written"));
    std::printf("PDF: %s\n", qPrintable(pdf));
    return 0;
}
