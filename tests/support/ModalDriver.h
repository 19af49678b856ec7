#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

namespace consumo::test {

// Acts on the next modal dialog as a user would: once a modal widget is active,
// calls action with it (from the event loop the dialog runs). Gives up after
// timeoutMs so a test never hangs.
void whenModal(std::function<void(QWidget *dialog)> action, int timeoutMs = 5000);

// The same for a modal window raised over current (a message box over a dialog
// that is already modal): acts on the first active modal widget other than it.
void whenModalOtherThan(QWidget *current, std::function<void(QWidget *dialog)> action, int timeoutMs = 5000);

// An action for the print dialog: accepts it as it stands (the printer the
// test set up) and sets saw; any other window is closed.
std::function<void(QWidget *dialog)> acceptPrintDialog(bool &saw);

// For code that must not open a modal window: while it lives, closes any
// modal window that comes up and remembers that one did.
class ModalSentinel {
public:
    ModalSentinel();
    bool sawWindow() const { return m_saw; }

private:
    QTimer m_timer;
    bool m_saw = false;
};

} // namespace consumo::test
