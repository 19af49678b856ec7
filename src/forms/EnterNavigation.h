#pragma once

class QChar;
class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace consumo {

// What Enter does in the module's forms: in a grid it steps to the next column
// and still reaches the grid; in a memo it may start a new line; anywhere else
// it acts as Tab.
class EnterNavigation {
public:
    enum class Memo { TakesEnter, MovesFocus };
    enum class Outcome { NotEnter, LetThrough, MoveFocus };

    static bool isEnter(const QKeyEvent *event);

    // Decides for the focused control and moves a grid's current column.
    static Outcome handle(QWidget *focused, Memo memo);

    // Key preview: the focused control of form when event is an Enter press
    // on it, else null.
    static QWidget *previewedEnter(const QWidget *form, QObject *watched, QEvent *event);

    // A form's key-press handler for the typed character key: only Enter is
    // handled. Returns true when the focus must move to the next control; the
    // key is then cleared so the control never sees it.
    static bool formKeyPress(QObject *sender, QChar &key, Memo memo);
};

} // namespace consumo
