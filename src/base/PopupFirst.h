#pragma once

#include <QObject>

class QWidget;

namespace consumo {

// While a pop-up is open (a drop-down list, a calendar, a menu, a completer),
// the keys it answers (Esc, Enter, Return) belong to it: a window's shortcut
// on one of them never fires past the pop-up; the key goes to the pop-up,
// and only a second press, with the pop-up closed, reaches the window's rule.
class PopupFirst : public QObject {
    Q_OBJECT
public:
    // Watches every action of window (its own and its children's) that has
    // one of those keys as a shortcut.
    static void install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PopupFirst(QObject *parent) : QObject(parent) {}
};

} // namespace consumo
