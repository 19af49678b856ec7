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
// before that.
class PopupFirst : public QObject {
    Q_OBJECT
public:
    // Once per window; lives as long as the window.
    static void install(QWidget *window);
    ~PopupFirst() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PopupFirst(QWidget *window);
    bool isOwnPopup(const QWidget *popup) const;

    QPointer<QWidget> m_window;
};

} // namespace consumo
