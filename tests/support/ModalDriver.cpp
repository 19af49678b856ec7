/*
 * Answers modal windows on behalf of a test by polling every 10 ms from the event loop. A modal
 * dialog blocks its caller, so the whenModal functions must be called before the code that opens
 * it. They share one poller with different filters and act once, whereas ModalSentinel goes on
 * closing windows for as long as it lives.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QPrintDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

namespace consumo::test {

namespace {
void whenModalWidget(std::function<bool(QWidget *)> wanted, std::function<void(QWidget *)> action, int timeoutMs)
{
    auto timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, wanted, action, timeoutMs] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible() && wanted(w)) {
            // Stopped before the action, which may run an event loop of its own where this timer
            // would fire again.
            timer->stop();
            timer->deleteLater();
            action(w);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
} // namespace

void whenModal(std::function<void(QWidget *)> action, int timeoutMs)
{
    whenModalWidget([](QWidget *) { return true; }, std::move(action), timeoutMs);
}

void whenModalOtherThan(QWidget *current, std::function<void(QWidget *)> action, int timeoutMs)
{
    // Compared by address only: current may be gone by the time a window shows.
    whenModalWidget([current](QWidget *w) { return w != current; }, std::move(action), timeoutMs);
}

ModalSentinel::ModalSentinel()
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            m_saw = true;
            w->close();
        }
    });
    m_timer.start();
}

std::function<void(QWidget *)> acceptPrintDialog(bool &saw)
{
    // Holds saw by reference, so the caller's variable must outlive the returned function.
    return [&saw](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        saw = dialog != nullptr;
        if (dialog)
            dialog->accept();
        else
            w->close();
    };
}

} // namespace consumo::test
