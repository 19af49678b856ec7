/*
 * Writes a file through a callback, on the calling thread, and keeps the window alive by taking
 * its events from inside the progress calls. A stop is only a flag: stop() sets it while those
 * events are handled, and the progress call then throws SilentAbort, which unwinds through the
 * writer back to run().
 */
#include "forms/PreviewExportProgress.h"

#include "base/SilentAbort.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>

namespace consumo {

namespace {

// While a file is written the window takes its events this often, so that
// Interromper and repaints go through.
constexpr int kExportEventsMs = 50;

} // namespace

PreviewExportProgress::PreviewExportProgress(const Controls &controls, QObject *parent)
    : QObject(parent), m_controls(controls)
{
}

void PreviewExportProgress::setCommandsEnabled(bool on)
{
    for (QWidget *w : m_controls.commands)
        w->setEnabled(on);
    for (QAction *a : m_controls.actions)
        a->setEnabled(on);
}

void PreviewExportProgress::run(const QString &path, const Write &write)
{
    m_running = true;
    m_stopped = false;
    setCommandsEnabled(false);
    const QString interruptHint = m_controls.interrupt->toolTip();
    m_controls.interrupt->setToolTip(tr("Parar a exportação (Esc): nenhum arquivo é gravado"));
    m_controls.status->setText(tr("Exportando%1").arg(QChar(0x2026)));
    emit runningChanged(true);
    QString outcome;
    {
        // Runs on the way out of this block, by return or exception, so the commands come back
        // after a failure too.
        const auto restore = qScopeGuard([&] {
            m_running = false;
            setCommandsEnabled(true);
            m_controls.interrupt->setToolTip(interruptHint);
            emit runningChanged(false);
        });
        // An invalid timer lets the first progress call of a run through at once.
        m_shown.invalidate();
        try {
            write([this](qint64 done, qint64 total) { progress(done, total); });
            outcome = tr("Arquivo gravado: %1").arg(QDir::toNativeSeparators(path));
        } catch (const SilentAbort &) {
            // Without a stop asked for, the abort is not this run's, so it goes on to the caller.
            if (!m_stopped)
                throw;
            outcome = tr("Exportação interrompida: nenhum arquivo foi gravado");
        }
    }
    // Set after runningChanged(false), whose receiver may write the status line as well.
    m_controls.status->setText(outcome);
}

void PreviewExportProgress::stop()
{
    if (m_running)
        m_stopped = true;
}

void PreviewExportProgress::progress(qint64 done, qint64 total)
{
    if (m_shown.isValid() && m_shown.elapsed() < kExportEventsMs && !m_stopped)
        return;
    const QLocale locale;
    m_controls.status->setText(
        tr("Exportando%1 linha %2 de %3").arg(QChar(0x2026)).arg(locale.toString(done), locale.toString(total)));
    // May run stop(), so m_stopped is tested afterwards.
    QCoreApplication::processEvents();
    m_shown.start();
    if (m_stopped)
        throw SilentAbort();
}

} // namespace consumo
