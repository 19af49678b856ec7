/*
 * Moves the original standard error to a new descriptor and points descriptor 2 at /dev/null; the
 * stream and the descriptor kept here then serve the program's messages.
 */
#include "cli/StandardError.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace consumo {

namespace {
std::FILE *g_stream = nullptr;
int g_descriptor = 2;
} // namespace

void StandardError::keepForMessagesOnly()
{
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
    // (A sanitizer build keeps the standard error whole: its reports go there.)
    const int saved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved < 0)
        return;
    std::FILE *stream = ::fdopen(saved, "w");
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // On failure the globals stay untouched, so messages still go to stderr.
    if (!stream || null < 0) {
        // Once fdopen succeeds the stream owns the descriptor, and fclose closes both.
        if (stream)
            std::fclose(stream);
        else
            ::close(saved);
        if (null >= 0)
            ::close(null);
        return;
    }
    // Text still buffered must leave before descriptor 2 changes, or it would be discarded.
    std::fflush(stderr);
    ::dup2(null, 2);
    ::close(null);
    std::setvbuf(stream, nullptr, _IONBF, 0);
    g_stream = stream;
    g_descriptor = saved;
#endif
}

std::FILE *StandardError::stream() { return g_stream ? g_stream : stderr; }

int StandardError::descriptor() { return g_descriptor; }

bool StandardError::isTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(g_descriptor) != 0;
#endif
}

} // namespace consumo
