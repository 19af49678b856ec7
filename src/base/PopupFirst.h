#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace consumo {

// While a pop-up of a window is open (a drop-down list, a calendar, a menu,
// a completer), the keys it answers (Esc, Enter, Return) belong to it: the
// window's shortcuts on them never fire past the pop-up; only the next
// press, with the pop-up closed, reaches the window's own rule.
//
// Some pop-ups close on Esc while the key is still being offered to the
// shortcuts and then leave it to them; this claims the key for the pop-up
// before that. The module is a guest in the host's process, so it filters
// only the window's own widgets (pop-ups are created below their controls,
// followed as they are added) and its completers' lists, never the
// application.
class PopupFirst : public QObject {
    Q_OBJECT
public:
    // Once per window; lives as long as the window.
    static void install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PopupFirst(QWidget *window);
    void follow(QWidget *widget);            // the widget and everything below it
    void followCompleter(QObject *owner);    // a completer's list, which has no parent
    bool isOwnPopup(const QWidget *popup) const;

    QPointer<QWidget> m_window;
};

} // namespace consumo
