/*
 * Runs the shared life of a search dialog over widgets that the derived class hands to setUp.
 * Clicks, menu entries and keys all end in three commands: searchClick, B_OKClick and
 * B_CancelaClick. Keys arrive by two routes, eventFilter for the watched widgets and keyPressEvent
 * for what the focused widget leaves over. chooseRow prepares the panel, blocks in exec while
 * showEvent triggers FormShow, and afterwards reads the confirmed row from the grid. Nearly all
 * helpers read m_parts, so setUp has to come first.
 */
#include "search/SearchDialogBase.h"

#include "base/ExceptionBoundary.h"
#include "base/ModuleLook.h"
#include "base/PopupFirst.h"
#include "search/GridColumns.h"
#include "search/SingleSearch.h"
#include "search/WaitCursor.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace consumo {

namespace {

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

SearchDialogBase::SearchDialogBase(QWidget *parent) : QDialog(parent) { ModuleLook::apply(this); }

SearchDialogBase::~SearchDialogBase() = default;

SearchComparison SearchDialogBase::Predicado(const QString &operador, const QString &valor)
{
    return SearchFilter::predicado(operador, valor);
}

// Meant to run once per dialog: a second call would connect the commands again, and one click
// would then run them twice.
void SearchDialogBase::setUp(const Parts &parts, Reach reach, std::initializer_list<QWidget *> searchFields)
{
    m_parts = parts;
    m_reach = reach;

    auto *gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    gridMenu->addAction(parts.gridSearchEntry);
    gridMenu->addSeparator();
    gridMenu->addAction(parts.okEntry);
    gridMenu->addAction(parts.cancelEntry);
    auto *searchMenu = new QMenu(this);
    searchMenu->setObjectName(QStringLiteral("PopupMenu2"));
    searchMenu->addAction(parts.panelSearchEntry);
    // Adding the entry to the dialog itself is what makes its shortcut work outside the popup
    // menu. With Reach::Grid it is left out, and eventFilter handles F3.
    if (reach == Reach::Dialog) {
        addAction(parts.gridSearchEntry);   // F3 anywhere in the dialog
        popupOn(this, gridMenu);
    }
    popupOn(parts.grid, gridMenu);
    popupOn(parts.searchMenuOwner, searchMenu);

    connectCommand(parts.ok, {parts.okEntry}, [this] { B_OKClick(); });
    connectCommand(parts.cancel, {parts.cancelEntry}, [this] { B_CancelaClick(); });
    connectCommand(parts.search, {parts.gridSearchEntry, parts.panelSearchEntry}, [this] { searchClick(); });
    connectGuarded(parts.grid, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex &index) { gridDoubleClicked(index); });

    PopupFirst::install(this);
    GridColumns::prepare(parts.grid);

    // With Reach::Dialog the grid needs no filter, since keyPressEvent takes Enter and Esc there.
    if (reach == Reach::Grid)
        parts.grid->installEventFilter(this);
    for (QWidget *field : searchFields) {
        field->installEventFilter(this);
        m_searchFields << field;
    }
}

// The index can be ignored because chooseRow takes the row from the grid's current index after the
// dialog closes.
void SearchDialogBase::gridDoubleClicked(const QModelIndex &index)
{
    Q_UNUSED(index);
    B_OKClick();
}

void SearchDialogBase::popupOn(QWidget *widget, QMenu *menu)
{
    // A scroll area reports the point in its viewport's coordinates.
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    // Mapping from the outer widget instead would misplace the menu by the grid's frame and
    // headers.
    QWidget *origin = area ? area->viewport() : widget;
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(widget, &QWidget::customContextMenuRequested, menu,
                   [menu, origin](const QPoint &p) { menu->popup(origin->mapToGlobal(p)); });
}

void SearchDialogBase::connectCommand(QAbstractButton *button, std::initializer_list<QAction *> entries,
                                      const std::function<void()> &command)
{
    // Each lambda keeps its own copy of command, because the reference parameter is gone once this
    // method returns.
    connectGuarded(button, &QAbstractButton::clicked, this, [command] { command(); });
    for (QAction *entry : entries)
        connectGuarded(entry, &QAction::triggered, this, [command] { command(); });
}

void SearchDialogBase::sortByTitles(const std::function<void(const QString &column)> &sortBy)
{
    QHeaderView *header = m_parts.grid->horizontalHeader();
    QFont titleFont = header->font();
    titleFont.setBold(true);
    header->setFont(titleFont);
    header->setSectionsClickable(true);
    // The model is looked up at click time, so it may be set or replaced after this call. The
    // title text itself is passed on, so sortBy must understand the titles as column names.
    connectGuarded(header, &QHeaderView::sectionClicked, this, [this, sortBy](int section) {
        const QString column = m_parts.grid->model()->headerData(section, Qt::Horizontal).toString();
        WaitCursor wait;
        sortBy(column);
    });
}

void SearchDialogBase::searchNeedsText()
{
    connectGuarded(m_parts.text, &QLineEdit::textChanged, this,
                   [this] { m_parts.search->setEnabled(!m_parts.text->text().isEmpty()); });
}

void SearchDialogBase::fitColumns() { GridColumns::fit(m_parts.grid); }

void SearchDialogBase::selectFirstRow(int column)
{
    QAbstractItemModel *model = m_parts.grid->model();
    if (model->rowCount() > 0)
        m_parts.grid->setCurrentIndex(model->index(0, column));
}

void SearchDialogBase::showSearchPanel(bool shown)
{
    m_parts.panel->setVisible(shown);
    m_parts.search->setVisible(shown);
    // Disabling the entry also turns off F3: eventFilter checks isEnabled, and a disabled action's
    // shortcut does not fire.
    m_parts.gridSearchEntry->setEnabled(shown);
}

void SearchDialogBase::showColumns(const QStringList &names, int selected)
{
    m_parts.columns->clear();
    m_parts.columns->addItems(names);
    // Has to come last: adding items to an empty combo box selects the first one, and an index of
    // -1 clears that again.
    m_parts.columns->setCurrentIndex(selected);
}

void SearchDialogBase::focusSearch(bool selectText)
{
    // isVisibleTo answers for the panel alone, so this also works while the dialog is not yet on
    // screen.
    if (!m_parts.panel->isVisibleTo(this)) {
        m_parts.grid->setFocus();
        return;
    }
    m_parts.text->setFocus();
    if (selectText)
        m_parts.text->selectAll();
}

SearchCase SearchDialogBase::caseOption() const
{
    // Needs both case option parts set; minuscula wins if both are checked.
    if (m_parts.minuscula->isChecked())
        return SearchCase::Minusculas;
    if (m_parts.identico->isChecked())
        return SearchCase::Identico;
    return SearchCase::Maiusculas;
}

QVariant SearchDialogBase::chooseRow(const SingleSearch &search, int resultField, int defaultField,
                                     int defaultOperator, pgStyle style)
{
    // With any other style the column and operator lists keep what they had.
    const bool withPanel = style == pgWordSearch;
    showSearchPanel(withPanel);
    if (withPanel) {
        const SearchColumnList columns = search.columnList(defaultField);
        showColumns(columns.names, columns.selected);
        // With nine operators, defaultOperator 3 gives index 2, while 0 and 10 give -1.
        const bool inList = defaultOperator >= 1 && defaultOperator <= m_parts.operators->count();
        m_parts.operators->setCurrentIndex(inList ? defaultOperator - 1 : -1);
    }
    if (exec() != QDialog::Accepted)
        return QVariant();
    // When the dialog is accepted without a current row, the row passed on is -1.
    return search.result(resultField, m_parts.grid->currentIndex().row());
}

void SearchDialogBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt does not support exceptions leaving an event handler, which is why FormShow runs inside
    // the boundary.
    ExceptionBoundary::run([this] { FormShow(); });
}

// A true result means the key is used up; callers must then skip QDialog's own handling, or the
// dialog would react a second time.
bool SearchDialogBase::confirmOrCancel(const QKeyEvent *event)
{
    if (isEnter(event->key()))
        ExceptionBoundary::run([this] { B_OKClick(); });
    else if (event->key() == Qt::Key_Escape)
        ExceptionBoundary::run([this] { B_CancelaClick(); });
    else
        return false;
    return true;
}

void SearchDialogBase::searchFromField()
{
    ExceptionBoundary::run([this] { searchClick(); });
    if (isVisible())
        m_parts.grid->setFocus();
}

void SearchDialogBase::keyPressEvent(QKeyEvent *event)
{
    // Enter in a search field does not get this far, because eventFilter consumes it first.
    if (m_reach == Reach::Dialog && confirmOrCancel(event))
        return;
    QDialog::keyPressEvent(event);
}

bool SearchDialogBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    if (m_reach == Reach::Grid && watched == m_parts.grid) {
        if (confirmOrCancel(keyEvent))
            return true;
        // While the entry is disabled, F3 falls through to the default handling at the end.
        if (key == Qt::Key_F3 && m_parts.gridSearchEntry->isEnabled()) {
            ExceptionBoundary::run([this] { searchClick(); });
            return true;
        }
    } else if (m_searchFields.contains(watched)) {
        if (isEnter(key)) {
            searchFromField();
            return true;
        }
        // Swallowed here because an Esc that the field ignores would travel up to QDialog, which
        // closes on it.
        if (m_reach == Reach::Grid && (key == Qt::Key_Escape || key == Qt::Key_F3))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace consumo
