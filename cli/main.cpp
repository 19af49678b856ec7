// consumo-relatorio: the report "Consumo por Objeto de Custo" from the command
// line, to PDF, CSV or XLSX. See BatchReport for what it does and CommandLine
// for its options (--help).

#include "cli/BatchReport.h"
#include "cli/ParserTexts.h"

#include <QGuiApplication>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// The PDF needs fonts and a painter, not a screen: without a display the
// program draws offscreen rather than fail to start.
void drawOffscreenWithoutDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

// The standard error carries the program's failures only: a scheduler mails
// whatever appears there, and the toolkit's notes about the environment (no
// runtime folder, a locale that is not UTF-8) are no failure.
void toolkitFailuresOnly(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

// The batch program owns its process: the allocator keeps what it freed
// instead of handing memory back to the system after every page and taking
// it again for the next. Never in the module, which lives in the host's
// process and must leave its allocator alone.
void keepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}
} // namespace

int main(int argc, char **argv)
{
    keepFreedMemory();
    qInstallMessageHandler(toolkitFailuresOnly);
    drawOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    consumo::ParserTexts texts;
    QCoreApplication::installTranslator(&texts);
    return consumo::BatchReport::run(QCoreApplication::arguments());
}
