/*
 * Decides what Enter does from the type of the focused widget. An event filter can use
 * previewedEnter() to find that widget and handle() to get the outcome; formKeyPress() serves
 * typed characters and calls handle() itself. Only a grid's current cell is changed here: moving
 * the focus is left to the caller.
 */
#include "forms/EnterNavigation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace consumo {

bool EnterNavigation::isEnter(const QKeyEvent *event)
{
    // Ctrl+Enter types a line feed and Alt+Enter no character at all.
    const Qt::KeyboardModifiers other =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && other == Qt::NoModifier;
}

EnterNavigation::Outcome EnterNavigation::handle(QWidget *focused, Memo memo)
{
    if (!focused)
        return Outcome::NotEnter;
    if (auto *grid = qobject_cast<QTableView *>(focused)) {
        if (QAbstractItemModel *model = grid->model()) {
            const QModelIndex current = grid->currentIndex();
            const int columns = model->columnCount(grid->rootIndex());
            // With 5 columns, column 3 steps to 4 and column 4 wraps to 0 of the same row; without
            // a current cell it starts at row 0, column 0.
            const int column = current.isValid() && current.column() < columns - 1 ? current.column() + 1 : 0;
            const int row = current.isValid() ? current.row() : 0;
            const QModelIndex next = model->index(row, column, grid->rootIndex());
            // A model without rows or columns gives no valid index, and the current cell stays.
            if (next.isValid())
                grid->setCurrentIndex(next);
        }
        return Outcome::LetThrough;
    }
    if (memo == Memo::TakesEnter
        && (qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused)))
        return Outcome::LetThrough;
    return Outcome::MoveFocus;
}

QWidget *EnterNavigation::previewedEnter(const QWidget *form, QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(watched);
    // A key the focused control ignores goes on to its parents; this test keeps them from acting
    // on it again.
    if (widget != QApplication::focusWidget() || widget->window() != form
        || !isEnter(static_cast<QKeyEvent *>(event)))
        return nullptr;
    return widget;
}

bool EnterNavigation::formKeyPress(QObject *sender, QChar &key, Memo memo)
{
    if (key != QChar(13))
        return false;
    if (handle(qobject_cast<QWidget *>(sender), memo) != Outcome::MoveFocus)
        return false;
    key = QChar();
    return true;
}

} // namespace consumo
