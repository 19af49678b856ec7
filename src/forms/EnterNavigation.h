#pragma once

class QKeyEvent;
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
};

} // namespace consumo
