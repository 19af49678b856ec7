#include "base/PopupFirst.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace consumo {

PopupFirst::PopupFirst(QWidget *window) : QObject(window), m_window(window)
{
    // The key is offered to the pop-up's own controls, which live in a window
    // of their own: only the application sees it on its way there.
    qApp->installEventFilter(this);
}

PopupFirst::~PopupFirst()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void PopupFirst::install(QWidget *window)
{
    if (!window->findChild<PopupFirst *>(QString(), Qt::FindDirectChildrenOnly))
        new PopupFirst(window);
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
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() || !m_window)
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
