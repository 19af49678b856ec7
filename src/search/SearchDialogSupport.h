#pragma once

#include "search/SearchFilter.h"

#include <QStringList>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QAction;
class QComboBox;
class QEvent;
class QKeyEvent;
class QMenu;
class QTableView;
class QWidget;

namespace consumo {

// What the search dialogs do alike with their own widgets: menus, commands,
// keys, the stacking of panels and the case options.
class SearchDialogSupport {
public:
    // The grid's menu, PopupMenu1: search, a separator, OK and cancel.
    static QMenu *gridMenu(QWidget *dialog, QAction *search, QAction *ok, QAction *cancel);
    // The search field's menu, PopupMenu2: search only.
    static QMenu *searchMenu(QWidget *dialog, QAction *search);
    // menu pops up where widget asks for a context menu (inside a grid, at the
    // point of its viewport).
    static void popupOn(QWidget *widget, QMenu *menu);

    // A button and the menu entries doing the same command.
    static void connectCommand(QObject *context, QAbstractButton *button, std::initializer_list<QAction *> actions,
                               const std::function<void()> &command);

    // Bold, clickable column titles.
    static void setUpTitles(QTableView *grid);
    // The first row current, at the given column, when there is a row.
    static void selectFirstRow(QTableView *grid, int column = 0);

    // The search panel with its button and its menu entry, shown or not.
    static void showSearchPanel(bool shown, QWidget *panel, QWidget *button, QAction *action);
    // The column list of the search panel with its preselected entry.
    static void showColumns(QComboBox *columns, const QStringList &names, int selected);
    // The operator at the 1-based position given, none when outside the list.
    static void selectOperator(QComboBox *operators, int defaultOperator);

    static bool isEnter(int key);
    // Enter confirms and Esc cancels; false for any other key.
    static bool confirmOrCancel(QKeyEvent *event, const std::function<void()> &confirm,
                                const std::function<void()> &cancel);
    // Enter in a search field searches and then hands the focus to the grid
    // (when the search left the dialog open); false for any other event.
    static bool searchOnEnter(QEvent *event, const std::function<void()> &search, QWidget *grid);

    // The panels from the top as far as they are shown, bottom (if shown) at
    // the bottom, the grid in between, all at the dialog's width.
    static void arrange(QWidget *dialog, std::initializer_list<QWidget *> top, QWidget *grid,
                        QWidget *bottom = nullptr);

    // The case option of the radio buttons (capitals unless another is checked).
    static SearchCase caseOption(const QAbstractButton *minuscula, const QAbstractButton *identico);
};

} // namespace consumo
