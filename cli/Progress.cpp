#include "cli/Progress.h"

#include <QLocale>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define CONSUMO_ISATTY(fd) _isatty(fd)
#define CONSUMO_FILENO(f) _fileno(f)
#else
#include <unistd.h>
#define CONSUMO_ISATTY(fd) isatty(fd)
#define CONSUMO_FILENO(f) fileno(f)
#endif

namespace consumo {

bool Progress::standardErrorIsTerminal() { return CONSUMO_ISATTY(CONSUMO_FILENO(stderr)) != 0; }

Progress::Progress() : m_shown(standardErrorIsTerminal()) {}

Progress::~Progress() { finish(); }

void Progress::show(const QString &text)
{
    if (!m_shown)
        return;
    // Blanks over what is left of a longer line before.
    const QString padded = text.leftJustified(m_width);
    std::fprintf(stderr, "\r%s", padded.toLocal8Bit().constData());
    std::fflush(stderr);
    m_width = text.size();
}

void Progress::rowsWritten(qint64 rows)
{
    show(QStringLiteral("%1 linhas gravadas").arg(QLocale().toString(rows)));
}

void Progress::finish()
{
    if (!m_shown || m_width == 0)
        return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    m_width = 0;
}

} // namespace consumo
