// Stand-in for the ERP application: connects, leaves the session rows for the
// module, loads it, calls DBSync, opens the report and releases the module.
//
//   consumo_host --module PATH [--conninfo STR] [--dbname NAME] [--language N]
//                [--company N] [--modeless] [--no-report]
// Connection settings not given come from the libpq environment (PGHOST...).
// Exits non-zero when a step fails, also when DBSync left the session rows in
// place (the module did not take the session over).

#include "HostSession.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibrary>
#include <QTimer>
#include <cstdio>

namespace {
using DBSyncFn = void (*)(void *, void *, void *);
using OpenReportFn = void (*)(void *, bool);
using LibExitFn = void (*)();

int fail(const QString &message)
{
    std::fprintf(stderr, "consumo_host: %s\n", qPrintable(message));
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOptions({
        {QStringLiteral("module"), QStringLiteral("Path of the report module library."), QStringLiteral("path")},
        {QStringLiteral("conninfo"), QStringLiteral("libpq connection string."), QStringLiteral("str")},
        {QStringLiteral("dbname"), QStringLiteral("Database name."), QStringLiteral("name")},
        {QStringLiteral("language"), QStringLiteral("User language (1..3)."), QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("company"), QStringLiteral("Default company."), QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("modeless"), QStringLiteral("Open the report modelessly.")},
        {QStringLiteral("no-report"), QStringLiteral("Only DBSync and LibExit.")},
    });
    cli.process(app);
    if (!cli.isSet(QStringLiteral("module")))
        return fail(QStringLiteral("--module is required"));

    HostSession session(cli.value(QStringLiteral("conninfo")), cli.value(QStringLiteral("dbname")));
    if (!session.isOk())
        return fail(QStringLiteral("cannot connect: ") + session.errorMessage());

    if (!session.prepareErpSession(cli.value(QStringLiteral("company")).toDouble()))
        return fail(QStringLiteral("cannot prepare the ERP session: ") + session.lastError());

    // The password is never written: the module takes it from its own settings.
    if (!session.writeSessionRows({
            QStringLiteral("SERVER NAME=") + session.serverName(),
            QStringLiteral("USER NAME=") + session.userName(),
            QStringLiteral("LANGUAGE=") + cli.value(QStringLiteral("language")),
            QStringLiteral("DEFAULT COMPANY=") + cli.value(QStringLiteral("company")),
        }))
        return fail(QStringLiteral("cannot write the session rows: ") + session.lastError());

    QLibrary library(cli.value(QStringLiteral("module")));
    if (!library.load())
        return fail(QStringLiteral("cannot load the module: ") + library.errorString());
    auto dbSync = reinterpret_cast<DBSyncFn>(library.resolve("DBSync"));
    auto openReport = reinterpret_cast<OpenReportFn>(library.resolve("Ex_F_RConsumoObjetoCusto"));
    auto libExit = reinterpret_cast<LibExitFn>(library.resolve("LibExit"));
    if (!dbSync || !openReport || !libExit)
        return fail(QStringLiteral("the module lacks an entry point"));
    std::printf("module loaded\n");

    dbSync(nullptr, session.handle(), nullptr);
    const int pending = session.pendingSessionRows();
    const bool synced = pending == 0;
    if (synced)
        std::printf("DBSync done\n");
    else if (pending < 0)
        std::fprintf(stderr, "consumo_host: cannot check the session rows: %s\n", qPrintable(session.lastError()));
    else
        std::fprintf(stderr, "consumo_host: DBSync failed: the module did not take its %d session rows\n", pending);
    if (synced && !cli.isSet(QStringLiteral("no-report"))) {
        const bool modal = !cli.isSet(QStringLiteral("modeless"));
        openReport(nullptr, modal);
        if (!modal && !qEnvironmentVariableIsSet("CONSUMO_HOST_EXIT"))
            app.exec();
        std::printf("report closed\n");
    }
    libExit();
    std::printf("LibExit done\n");
    if (!library.unload())
        return fail(QStringLiteral("cannot unload the module: ") + library.errorString());
    std::printf("module unloaded\n");

    if (!session.ping())
        return fail(QStringLiteral("the host's connection no longer works: ") + session.lastError());
    std::printf("host connection still usable\n");
    return synced ? 0 : 1;
}
