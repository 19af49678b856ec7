#pragma once

#include "forms/PreviewExport.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QWidget;

namespace consumo {

// One export run of the preview: while the file is written the commands
// that would start another run or a print are off, the status line tells
// the rows written, and the window takes its events now and then, so that
// stop() (Interromper, Esc, the close box) goes through. A stopped run
// leaves no file and keeps an existing one: the writer's next progress
// call throws.
class PreviewExportProgress : public QObject {
    Q_OBJECT

public:
    struct Controls {
        QLabel *status = nullptr;
        QAbstractButton *interrupt = nullptr;   // its tool tip says what a stop does
        QList<QWidget *> commands;               // off while writing
        QList<QAction *> actions;                // off while writing
    };
    using Write = std::function<void(const PreviewExport::Progress &progress)>;

    PreviewExportProgress(const Controls &controls, QObject *parent);

    // Runs write, which writes path and calls the progress it is handed.
    // The status line ends with the outcome; a failure other than a stop
    // goes on to the caller, with the commands back.
    void run(const QString &path, const Write &write);
    void stop();
    bool isRunning() const { return m_running; }

signals:
    // Once the status line says "Exportando…", and when the run ends, also by a failure.
    void runningChanged(bool running);

private:
    void progress(qint64 done, qint64 total);
    void setCommandsEnabled(bool on);

    Controls m_controls;
    bool m_running = false;
    bool m_stopped = false;
    QElapsedTimer m_shown;   // since the window last took its events
};

} // namespace consumo
