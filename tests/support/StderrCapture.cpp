/*
 * Points the standard error descriptor at a temporary file and back again, flushing first so
 * buffered text lands on the right side.
 */
#include "StderrCapture.h"

#include <cstdio>
#include <unistd.h>

namespace consumo::test {

StderrCapture::StderrCapture()
{
    if (!m_file.open())
        qFatal("cannot create a file for standard error");
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    dup2(m_file.handle(), STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    std::fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
}

QString StderrCapture::text()
{
    std::fflush(stderr);
    // A separate handle leaves the writers' file position alone.
    QFile reader(m_file.fileName());
    if (!reader.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(reader.readAll());
}

} // namespace consumo::test
