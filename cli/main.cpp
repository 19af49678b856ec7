// consumo-relatorio: the report "Consumo por Objeto de Custo" from the command
// line, to PDF, CSV or XLSX. See BatchReport for what it does and CommandLine
// for its options (--help).

#include "cli/BatchReport.h"
#include "cli/ParserTexts.h"

#include <QGuiApplication>
#include <cstdio>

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
} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(toolkitFailuresOnly);
    drawOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    consumo::ParserTexts texts;
    QCoreApplication::installTranslator(&texts);
    return consumo::BatchReport::run(QCoreApplication::arguments());
}
