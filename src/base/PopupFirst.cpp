#include "base/PopupFirst.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QWidget>

namespace consumo {

namespace {

bool isPopupKey(const QKeySequence &sequence)
{
    if (sequence.count() != 1)
        return false;
    const Qt::Key key = sequence[0].key();
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool hasPopupKey(const QAction *action)
{
    for (const QKeySequence &sequence : action->shortcuts())
        if (isPopupKey(sequence))
            return true;
    return false;
}

} // namespace

void PopupFirst::install(QWidget *window)
{
    PopupFirst *filter = window->findChild<PopupFirst *>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new PopupFirst(window);
    for (QAction *action : window->findChildren<QAction *>())
        if (hasPopupKey(action)) {
            action->removeEventFilter(filter);
            action->installEventFilter(filter);
        }
}

bool PopupFirst::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Shortcut)
        return QObject::eventFilter(watched, event);
    QWidget *popup = QApplication::activePopupWidget();
    const QKeySequence sequence = static_cast<QShortcutEvent *>(event)->key();
    if (!popup || !isPopupKey(sequence))
        return false;
    // The key the pop-up should have had, to the control inside it that has
    // the focus; it travels up to the pop-up itself when that control does
    // not take it.
    QWidget *target = popup->focusWidget() ? popup->focusWidget() : popup;
    const QKeyCombination key = sequence[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QApplication::sendEvent(target, &press);
    if (QApplication::activePopupWidget() == popup && key.key() == Qt::Key_Escape)
        popup->close();   // a pop-up that ignored Esc still closes on it
    return true;
}

} // namespace consumo
