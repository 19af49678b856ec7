/*
 * Gives search dialogs building blocks that work only on the widgets passed in and keep no state
 * between calls. A dialog builds its menus with gridMenu and searchMenu, attaches them through
 * popupOn and binds buttons and entries with connectCommand. Its key handlers then ask
 * confirmOrCancel or searchOnEnter, whose result says whether the event was consumed.
 */
#include "search/SearchDialogSupport.h"

#include "base/ExceptionBoundary.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

namespace consumo {

QMenu *SearchDialogSupport::gridMenu(QWidget *dialog, QAction *search, QAction *ok, QAction *cancel)
{
    // The dialog owns the menu through the parent link, so callers must not delete it; the actions
    // stay with their own owners.
    auto *menu = new QMenu(dialog);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addAction(search);
    menu->addSeparator();
    menu->addAction(ok);
    menu->addAction(cancel);
    return menu;
}

QMenu *SearchDialogSupport::searchMenu(QWidget *dialog, QAction *search)
{
    auto *menu = new QMenu(dialog);
    menu->setObjectName(QStringLiteral("PopupMenu2"));
    menu->addAction(search);
    return menu;
}

void SearchDialogSupport::popupOn(QWidget *widget, QMenu *menu)
{
    // A scroll area reports the point in its viewport's coordinates.
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    // The viewport must also do the mapping to the screen, or the menu would open offset by
    // headers and frame.
    QWidget *origin = area ? area->viewport() : widget;
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(widget, &QWidget::customContextMenuRequested, menu,
                   [menu, origin](const QPoint &p) { menu->popup(origin->mapToGlobal(p)); });
}

void SearchDialogSupport::connectCommand(QObject *context, QAbstractButton *button,
                                         std::initializer_list<QAction *> actions,
                                         const std::function<void()> &command)
{
    // Every connection holds a copy of command, so whatever it captured by reference must live as
    // long as the connections do.
    connectGuarded(button, &QAbstractButton::clicked, context, [command] { command(); });
    for (QAction *action : actions)
        connectGuarded(action, &QAction::triggered, context, [command] { command(); });
}

void SearchDialogSupport::setUpTitles(QTableView *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    QFont titleFont = header->font();
    titleFont.setBold(true);
    header->setFont(titleFont);
    header->setSectionsClickable(true);
}

void SearchDialogSupport::selectFirstRow(QTableView *grid, int column)
{
    QAbstractItemModel *model = grid->model();
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(0, column));
}

void SearchDialogSupport::showSearchPanel(bool shown, QWidget *panel, QWidget *button, QAction *action)
{
    panel->setVisible(shown);
    button->setVisible(shown);
    action->setEnabled(shown);
}

void SearchDialogSupport::showColumns(QComboBox *columns, const QStringList &names, int selected)
{
    columns->clear();
    columns->addItems(names);
    // Set after the items, since filling an empty combo box selects entry 0 by itself; -1 leaves
    // nothing selected.
    columns->setCurrentIndex(selected);
}

void SearchDialogSupport::selectOperator(QComboBox *operators, int defaultOperator)
{
    // In a list of nine, 1 selects index 0 and 9 selects index 8; 0 or 10 clears the selection.
    const bool inList = defaultOperator >= 1 && defaultOperator <= operators->count();
    operators->setCurrentIndex(inList ? defaultOperator - 1 : -1);
}

bool SearchDialogSupport::isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool SearchDialogSupport::confirmOrCancel(QKeyEvent *event, const std::function<void()> &confirm,
                                          const std::function<void()> &cancel)
{
    if (isEnter(event->key()))
        ExceptionBoundary::run(confirm);
    else if (event->key() == Qt::Key_Escape)
        ExceptionBoundary::run(cancel);
    else
        return false;
    return true;
}

bool SearchDialogSupport::searchOnEnter(QEvent *event, const std::function<void()> &search, QWidget *grid)
{
    // The type is tested before the cast because an event filter passes in events of every kind,
    // and only key events may be read as QKeyEvent.
    if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent *>(event)->key()))
        return false;
    ExceptionBoundary::run(search);
    // The search may have closed the dialog, which is reached here through the grid's window.
    if (grid->window()->isVisible())
        grid->setFocus();
    return true;
}

// Sets fixed geometry from the current size, so it has to run again after a resize or after a
// panel is shown or hidden. In an 800 by 600 dialog with top panels 40 and 60 high and a bottom of
// 30, y ends at 100 and end at 570, giving the grid a height of 470.
void SearchDialogSupport::arrange(QWidget *dialog, std::initializer_list<QWidget *> top, QWidget *grid,
                                  QWidget *bottom)
{
    const int w = dialog->width();
    int y = 0;
    for (QWidget *panel : top) {
        // Hidden panels take no space; isVisibleTo gives the right answer even before the dialog
        // is shown.
        if (!panel->isVisibleTo(dialog))
            continue;
        panel->setGeometry(0, y, w, panel->height());
        y += panel->height();
    }
    int end = dialog->height();
    if (bottom && bottom->isVisibleTo(dialog)) {
        end -= bottom->height();
        bottom->setGeometry(0, end, w, bottom->height());
    }
    grid->setGeometry(0, y, w, end - y);
}

SearchCase SearchDialogSupport::caseOption(const QAbstractButton *minuscula, const QAbstractButton *identico)
{
    // Tested first, so it wins should both buttons be checked.
    if (minuscula->isChecked())
        return SearchCase::Minusculas;
    if (identico->isChecked())
        return SearchCase::Identico;
    return SearchCase::Maiusculas;
}

} // namespace consumo
