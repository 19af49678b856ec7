/*
 * Keeps one line of progress on a terminal, rewritten in place after a carriage return. The length
 * of the last text tells show() how much to blank out and finish() whether a line is open.
 */
#include "cli/Progress.h"

#include "cli/StandardError.h"

#include <QLocale>
#include <cstdio>


namespace consumo {

bool Progress::standardErrorIsTerminal() { return StandardError::isTerminal(); }

Progress::Progress() : m_shown(standardErrorIsTerminal()) {}

Progress::~Progress() { finish(); }

void Progress::show(const QString &text)
{
    if (!m_shown)
        return;
    // Blanks over what is left of a longer line before.
    const QString padded = text.leftJustified(m_width);
    // After a text of 20 characters, one of 12 is padded with 8 blanks.
    std::fprintf(StandardError::stream(), "\r%s", padded.toLocal8Bit().constData());
    std::fflush(StandardError::stream());
    m_width = text.size();
}

void Progress::rowsWritten(qint64 rows)
{
    show(QStringLiteral("%1 linhas gravadas").arg(QLocale().toString(rows)));
}

void Progress::finish()
{
    // A second call, such as the destructor's, adds no other newline.
    if (!m_shown || m_width == 0)
        return;
    std::fputc('\n', StandardError::stream());
    std::fflush(StandardError::stream());
    m_width = 0;
}

} // namespace consumo
