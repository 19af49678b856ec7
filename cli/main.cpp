// consumo-relatorio: the report "Consumo por Objeto de Custo" from the command
// line, to PDF, CSV or XLSX. See BatchReport for what it does and CommandLine
// for its options (--help).

#include "cli/BatchReport.h"
#include "cli/CommandLine.h"
#include "cli/ExitStatus.h"
#include "cli/Interruption.h"
#include "cli/ParserTexts.h"
#include "cli/StandardError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <cstdio>
#include <memory>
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

// Qt keeps its runtime files in XDG_RUNTIME_DIR or, without it, in
// TMPDIR/runtime-USER, a name anyone who may write into TMPDIR can take first
// (a link to a folder of root's, when root runs the program). Without one, the
// program gives Qt a private folder of its own (mode 0700, a new name), removed
// when it ends.
std::unique_ptr<QTemporaryDir> privateRuntimeFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/consumo-relatorio-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
#else
    return nullptr;
#endif
}

// The standard error carries the program's failures only: a scheduler mails
// whatever appears there, and the toolkit's notes about the environment (no
// runtime folder, a locale that is not UTF-8) are no failure.
void toolkitFailuresOnly(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(consumo::StandardError::stream(), "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}
// File names and values are taken as the bytes given: an argument that is not
// text in the system's encoding (UTF-8) would name another file once read.
// The argument itself is not shown: it may be a connection string.
bool argumentsAreText(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray given(argv[i]);
        if (QFile::encodeName(QFile::decodeName(given)) != given) {
            std::fprintf(consumo::StandardError::stream(),
                         "%s: o argumento %d da linha de comando não é texto válido na codificação do sistema (UTF-8); "
                         "dê nomes de arquivo e valores nessa codificação.\n",
                         qPrintable(consumo::CommandLine::programName()), i);
            return false;
        }
    }
    return true;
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
    consumo::StandardError::keepForMessagesOnly();
    consumo::Interruption::install();
    qInstallMessageHandler(toolkitFailuresOnly);
    if (!argumentsAreText(argc, argv))
        return consumo::ExitStatus::Refused;
    drawOffscreenWithoutDisplay();
    const std::unique_ptr<QTemporaryDir> runtimeFolder = privateRuntimeFolder();
    QGuiApplication app(argc, argv);
    consumo::ParserTexts texts;
    QCoreApplication::installTranslator(&texts);
    return consumo::BatchReport::run(QCoreApplication::arguments());
}
