/*
 * Watches a line edit through an event filter and turns its focus and key events into signals.
 * FocusOut notes why the focus went, and the next FocusIn uses that note to decide whether the
 * field was really entered. Key presses are reported and still reach the field.
 */
#include "forms/PageFieldKeys.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace consumo {

namespace {

bool leavesWindowOrOpensPopup(const QFocusEvent *event)
{
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

} // namespace

PageFieldKeys::PageFieldKeys(QLineEdit *field) : QObject(field), m_field(field) { field->installEventFilter(this); }

PageFieldKeys *PageFieldKeys::install(QLineEdit *field) { return new PageFieldKeys(field); }

bool PageFieldKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::FocusOut:
        if (leavesWindowOrOpensPopup(static_cast<QFocusEvent *>(event)))
            m_parked = true;
        break;
    case QEvent::FocusIn: {
        // Coming back from another window or a popup is no entering.
        const bool parked = m_parked;
        m_parked = false;
        // Both halves must hold: after a switch to another window, a return by Tab or a click
        // still counts as entering.
        if (!(parked && leavesWindowOrOpensPopup(static_cast<QFocusEvent *>(event))))
            emit entered();
        break;
    }
    case QEvent::ShortcutOverride: {
        const QKeySequence typed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *action : m_field->window()->actions()) {
            if (action->shortcut() == typed) {
                // Returning true keeps the line edit from accepting the override, and the ignored
                // event lets Qt go on to trigger the window's shortcut.
                event->ignore();
                return true;
            }
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        emit keyPressed(key->key(), key->modifiers());
        break; // the key goes on to the field
    }
    default:
        break;
    }
    return false;
}

} // namespace consumo
