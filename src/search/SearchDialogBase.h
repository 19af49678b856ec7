#pragma once

#include "search/SearchFilter.h"
#include "search/pgStyle.h"

#include <QDialog>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QAction;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTableView;

namespace consumo {

class SingleSearch;

// What the search dialogs share: the grid's menu and the search panel's menu,
// the toolbar commands with their menu entries, the keys (Enter confirms, Esc
// cancels, Enter in a search field searches) and the showing. A dialog's
// description lays out its frame (tool bar, search panel, grid) and names the
// parts; a generation brings its search and what else is its own.
class SearchDialogBase : public QDialog {
    Q_OBJECT
public:
    ~SearchDialogBase() override;

    // The comparison part of a filter line for an operator entry and a text.
    static SearchComparison Predicado(const QString &operador, const QString &valor);

protected:
    // The parts every description has; the lists, the text and the case
    // options only where its search panel has them.
    struct Parts {
        QTableView *grid = nullptr;
        QWidget *panel = nullptr;              // Panel1
        QAbstractButton *ok = nullptr;         // B_OK
        QAbstractButton *cancel = nullptr;     // B_Cancela
        QAbstractButton *search = nullptr;     // the tool bar's search button
        QAction *okEntry = nullptr;            // OK1
        QAction *cancelEntry = nullptr;        // Cancela1
        QAction *gridSearchEntry = nullptr;    // Pesquisar1, in the grid's menu
        QAction *panelSearchEntry = nullptr;   // the search menu's entry
        QWidget *searchMenuOwner = nullptr;    // where the search menu pops up
        QLineEdit *text = nullptr;             // Word_Search
        QComboBox *columns = nullptr;          // ComboBox1
        QComboBox *operators = nullptr;        // ComboBox2
        QAbstractButton *minuscula = nullptr;
        QAbstractButton *identico = nullptr;
    };

    // The parts a generation's description names as all the others do.
    template <typename Ui>
    static Parts namedParts(const Ui &ui)
    {
        Parts parts;
        parts.panel = ui.Panel1;
        parts.ok = ui.B_OK;
        parts.cancel = ui.B_Cancela;
        parts.okEntry = ui.OK1;
        parts.cancelEntry = ui.Cancela1;
        parts.gridSearchEntry = ui.Pesquisar1;
        parts.text = ui.Word_Search;
        return parts;
    }
    // Those and the lists and case options of a search panel that has them.
    template <typename Ui>
    static Parts namedPanelParts(const Ui &ui)
    {
        Parts parts = namedParts(ui);
        parts.columns = ui.ComboBox1;
        parts.operators = ui.ComboBox2;
        parts.minuscula = ui.RadioMinuscula;
        parts.identico = ui.RadioIdentico;
        return parts;
    }

    // Where the dialog's keys hold. Grid: Enter, Esc and F3 (while the grid's
    // search entry is on) only in the grid, Esc and F3 do nothing in the
    // search fields. Dialog: Enter and Esc anywhere, F3 is the search entry's
    // shortcut and the grid's menu opens anywhere in the dialog.
    enum class Reach { Grid, Dialog };

    explicit SearchDialogBase(QWidget *parent = nullptr);

    // Builds the menus PopupMenu1 (grid) and PopupMenu2 (search), connects
    // the commands and watches the search fields, where Enter searches.
    void setUp(const Parts &parts, Reach reach, std::initializer_list<QWidget *> searchFields);

    // The fifth generation's search panel: B_Localiza and Localizar1 search,
    // the search menu opens on the text box, Enter there searches and the
    // button waits for text; the keys hold in the whole dialog.
    template <typename Ui>
    void setUpFifth(const Ui &ui, QTableView *grid)
    {
        Parts parts = namedPanelParts(ui);
        parts.grid = grid;
        parts.search = ui.B_Localiza;
        parts.panelSearchEntry = ui.Localizar1;
        parts.searchMenuOwner = ui.Word_Search;
        setUp(parts, Reach::Dialog, {ui.Word_Search});
        searchNeedsText();
    }

    // The command behind the search button and its menu entries.
    virtual void searchClick() = 0;
    // Runs whenever the dialog shows.
    virtual void FormShow() = 0;
    // A double click on a grid row confirms.
    virtual void gridDoubleClicked(const QModelIndex &index);

    void B_OKClick() { accept(); }
    void B_CancelaClick() { reject(); }

    // Bold, clickable titles; a click sorts by the title's column through sortBy.
    void sortByTitles(const std::function<void(const QString &column)> &sortBy);
    // The search button only while there is text to search for.
    void searchNeedsText();
    // The shown columns as wide as their contents, the last one taking the rest.
    void fitColumns();
    // The first row current, at the given column, when there is a row.
    void selectFirstRow(int column = 0);
    // The search panel with its button and its search entry, shown or not.
    void showSearchPanel(bool shown);
    void showColumns(const QStringList &names, int selected);
    // The focus in the search text (its text selected when selectText) while
    // the panel shows, else in the grid.
    void focusSearch(bool selectText);
    // The case option of the panel (capitals unless another is checked).
    SearchCase caseOption() const;

    // A single-select search opened by the caller: the panel when style asks
    // for it, with the columns listed and the operator at the 1-based
    // defaultOperator preselected (none outside the list); the dialog runs and
    // gives the resultField-th column of the confirmed row, null on cancel.
    QVariant chooseRow(const SingleSearch &search, int resultField, int defaultField, int defaultOperator,
                       pgStyle style);

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Enter confirms and Esc cancels; false for any other key.
    bool confirmOrCancel(const QKeyEvent *event);
    // Searches and hands the focus to the grid, when the search left the dialog open.
    void searchFromField();
    void popupOn(QWidget *widget, QMenu *menu);
    void connectCommand(QAbstractButton *button, std::initializer_list<QAction *> entries,
                        const std::function<void()> &command);

    Parts m_parts;
    Reach m_reach = Reach::Dialog;
    QList<QObject *> m_searchFields;
};

} // namespace consumo
