#include "cli/Interruption.h"

#include "cli/StandardError.h"
#include "base/SafeFileWriter.h"

#include <libpq-fe.h>

#include <atomic>
#include <csignal>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace consumo {

namespace {

// A borrowed view of the cancel object BatchConnection owns, raw and atomic
// because the signal handler reads it.
std::atomic<PGcancel *> g_cancel{nullptr};

const char kMessage[] = "consumo-relatorio: execução interrompida por um sinal; nenhum arquivo foi gravado.\n";

// Only async-signal-safe calls: unlink, PQcancel (documented as safe in a
// signal handler), write and _exit.
extern "C" void interrupted(int signal)
{
    SafeFileWriter::removeTemporaryFilesFromSignal();
    if (PGcancel *cancel = g_cancel.load()) {
        char error[256];
        PQcancel(cancel, error, int(sizeof error));
    }
#ifndef _WIN32
    const ssize_t ignored = ::write(StandardError::descriptor(), kMessage, sizeof kMessage - 1);
    (void)ignored;
    ::_exit(128 + signal);
#else
    std::_Exit(128 + signal);
#endif
}

} // namespace

void Interruption::install()
{
#ifndef _WIN32
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = interrupted;
    sigfillset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    // A file-size limit (ulimit -f) would kill the run with no word and leave
    // the temporary file: ignored, the write fails with EFBIG instead, which
    // is reported, and cleaned up, as a full disk is.
    std::signal(SIGXFSZ, SIG_IGN);
#else
    std::signal(SIGINT, interrupted);
    std::signal(SIGTERM, interrupted);
#endif
}

void Interruption::setCancel(PGcancel *cancel) { g_cancel.store(cancel); }

} // namespace consumo
