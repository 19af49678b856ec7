#include "base/PopupFirst.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace consumo {

PopupFirst::PopupFirst(QWidget *window) : QObject(window), m_window(window) { follow(window); }

void PopupFirst::install(QWidget *window)
{
    if (!window->findChild<PopupFirst *>(QString(), Qt::FindDirectChildrenOnly))
        new PopupFirst(window);
}

void PopupFirst::follow(QWidget *widget)
{
    // Installing again keeps one filter and puts it first.
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

void PopupFirst::followCompleter(QObject *owner)
{
    QCompleter *completer = nullptr;
    if (auto *edit = qobject_cast<QLineEdit *>(owner))
        completer = edit->completer();
    else if (auto *box = qobject_cast<QComboBox *>(owner))
        completer = box->completer();
    // Its list is made on first use; asked for here, before anything is typed.
    if (completer)
        follow(completer->popup());
}

bool PopupFirst::isOwnPopup(const QWidget *popup) const
{
    // A drop-down list or a calendar hangs below its control; a completer's
    // list has no parent and opens over the active window.
    for (const QWidget *w = popup->parentWidget(); w; w = w->parentWidget())
        if (w == m_window)
            return true;
    return !popup->parentWidget() && QApplication::activeWindow() == m_window;
}

bool PopupFirst::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window)
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // Pop-ups are made when first opened, below the control they serve.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            follow(static_cast<QWidget *>(child));
        return false;
    }
    case QEvent::Show:
        // A pop-up's controls filter their own keys (a drop-down list closes
        // on Esc while it is offered): this filter goes before theirs.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->windowType() == Qt::Popup)
            follow(static_cast<QWidget *>(watched));
        return false;
    case QEvent::FocusIn:
        followCompleter(watched);
        return false;
    case QEvent::ShortcutOverride:
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    QWidget *popup = static_cast<QWidget *>(watched)->window();
    if (popup->windowType() != Qt::Popup || !popup->isVisible() || !isOwnPopup(popup))
        return false;
    // Claimed for the pop-up: no shortcut takes it, and the pop-up still
    // sees this offer and the key press that follows.
    event->accept();
    return false;
}

} // namespace consumo
