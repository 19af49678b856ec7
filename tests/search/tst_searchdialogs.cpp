// The four search dialogs driven as a user would, on the real server.
#include "SearchFixture.h"

#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "search/TF_PesquisaGlobal.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <memory>

using namespace consumo;
using consumo::test::whenModal;
using consumo::test::whenModalOtherThan;

namespace {
// Finds a child by object name and type at whatever depth it sits in the dialog. T may be a base
// class such as QWidget. A missing child ends the run through qFatal, which is why callers use the
// result without a null check.
template <typename T>
T *part(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

// Looks the button up as QAbstractButton, so push buttons, check boxes and radio buttons are
// reached in the same way.
void click(QWidget *dialog, const char *button) { QTest::mouseClick(part<QAbstractButton>(dialog, button), Qt::LeftButton); }

// Replaces the content of Word_Search by key strokes. The old text is selected and deleted first,
// because a dialog may come up with text kept from an earlier opening; an empty text just clears
// the box.
void type(QWidget *dialog, const QString &text)
{
    auto *box = part<QLineEdit>(dialog, "Word_Search");
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// Sends Return to the widget given, whether or not it has the focus, so a test decides which
// widget has to handle the key.
void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

// Clicks the middle of a column title. The position is relative to the header's viewport, so a
// scrolled header is allowed for: a section starting at 100 and 60 wide is clicked at x = 130.
void clickTitle(QTableView *grid, int section)
{
    QHeaderView *h = grid->horizontalHeader();
    const QPoint pos(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, pos);
}

// Toggles the mark of a row by clicking the check indicator in column 0. Where the indicator lies
// depends on the style, so the style is asked for its rectangle within the cell.
void clickCheckBox(QTableView *grid, int row)
{
    const QModelIndex index = grid->model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.rect = grid->visualRect(index);
    // The style lays out an indicator only for items carrying this flag; without it there is no
    // rectangle to aim at.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
}

// Reads the displayed text. An invalid index gives an empty string, so a wrong row shows up as a
// failed comparison rather than a crash.
QString cell(QTableView *grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }

// Answers OK to the message box a dialog raises over itself, keeping its text
// (marked when the box would read it as anything but plain text); any other
// window is closed unanswered, leaving the text empty.
void answerMessageBox(QWidget *dialog, QString &text)
{
    // This only arms the answer; the box appears later, when the test does whatever raises it. The
    // callback holds a reference to text, so that string must still exist by then.
    whenModalOtherThan(dialog, [&text](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        // A QMessageBox starts with automatic format detection, so the bare text is kept only if
        // the dialog has set plain text explicitly. Otherwise the prefix makes the test's
        // comparison fail.
        text = (box->textFormat() == Qt::PlainText ? QString() : QStringLiteral("(not plain text) ")) + box->text();
        box->button(QMessageBox::Ok)->click();
    });
}
} // namespace

// Tests arm whenModal with the user's actions and then call Open, which runs the dialog until one
// of those actions ends it. What the actions see is stored in locals and checked after Open,
// because a failing QCOMPARE inside a callback would leave just the callback, not the test. An
// action has to end its dialog, or Open would not return.
class TestSearchDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each test function and each data row, so messages of one case are not counted in
    // the next.
    void init() { m_errors.clear(); }
    void cleanupTestCase();

    void global5UserSearchWithOneRowConfirms();
    void global5NoRowStaysOpenAndOkGivesNull();
    void global5TitleClickSorts();
    void global5PlainList();
    void global5KeysSearch();
    void global5FailingSearchIsReportedAndStaysOpen();
    void global5Preselection_data();
    void global5Preselection();
    void global5SearchTextCarriesOver();
    void global5HidesRowIdentifier();

    void reportWarehouseLookup();
    void reportCancelResetsParameters();
    void reportSearchOnShowNeverConfirms();
    void reportActivityOptions();
    void reportTitleClickSortsLoadedRows();
    void reportMultipleSelection();
    void reportMarkingButtons();
    void reportDoubleClickMarksAndConfirms();
    void reportOpenFailureReachesTheCaller();
    void reportWidths_data();
    void reportWidths();
    void reportLaterCallShowsAllItsColumns();

    void global2SingleRowStaysOpen();

    void globalWordSearch();
    void globalTitleSortAndFilterError();
    void globalWithoutWordSearch();

    void frame_data();
    void frame();

    void columnsFitTheirContents_data();
    void columnsFitTheirContents();

private:
    // Lives from initTestCase to cleanupTestCase. The tests share its one pesq_item table and
    // count its rows, so a test must not change them.
    std::unique_ptr<SearchFixture> m_fixture;
    // Messages the ExceptionBoundary handler has received since init(). A failure the dialog shows
    // in a message box of its own is not expected here, nor is an exception that leaves Open
    // outside a boundary.
    QStringList m_errors;
};

void TestSearchDialogs::initTestCase()
{
    // Fixes the locale for the whole process, so that results do not vary with the settings of the
    // machine running the tests.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    DisplayCheck::setWindowsOnAnyPlatform(true);
    m_fixture = std::make_unique<SearchFixture>(QStringLiteral("searchdialogs"));
    // The handler captures this, so it has to be taken out again before the test object goes;
    // cleanupTestCase does that.
    ExceptionBoundary::setHandler([this](const QString &message) { m_errors << message; });
}

void TestSearchDialogs::cleanupTestCase()
{
    ExceptionBoundary::setHandler({});
    // Destroying the fixture detaches Data_Base, so it waits until the last test has closed its
    // dialog.
    m_fixture.reset();
}

// A search started by the user that finds exactly one row confirms by itself: the actions end with
// Return in the search box and no button is clicked. The text is typed in lower case and still has
// to find "Porca".
void TestSearchDialogs::global5UserSearchWithOneRowConfirms()
{
    TF_PesquisaGlobal5 dlg;
    whenModal([](QWidget *d) {
        type(d, "porca");
        enter(part<QLineEdit>(d, "Word_Search"));
    });
    // The numbers are the result field, the preselected search field and the operator, with fields
    // counted from 1. Here the search runs on Descrição and the value returned comes from Código.
    const QVariant v = dlg.Open(SearchFixture::itemsSql(), 1, 2, 3, pgWordSearch);
    QCOMPARE(v.toLongLong(), 2);
    QVERIFY(m_errors.isEmpty());
    // The value must be independent of the query, which is already closed when Open returns.
    QVERIFY(!dlg.search().query().isOpen());
}

// A search without a match leaves the dialog up, and OK on an empty list gives null instead of an
// error. The locals start with values that fail the checks, so actions that did not run cannot
// pass for success.
void TestSearchDialogs::global5NoRowStaysOpenAndOkGivesNull()
{
    TF_PesquisaGlobal5 dlg;
    bool stayed = false;
    int rows = -1;
    whenModal([&](QWidget *d) {
        type(d, "nada disso");
        click(d, "B_Localiza");
        stayed = d->isVisible();
        rows = part<QTableView>(d, "DBGrid1")->model()->rowCount();
        click(d, "B_OK");
    });
    const QVariant v = dlg.Open(SearchFixture::itemsSql(), 1, 2, 3, pgWordSearch);
    QVERIFY(stayed);
    QCOMPARE(rows, 0);
    QVERIFY(v.isNull());
}

// The letter "r" keeps four rows: Parafuso, Porca, Arruela and O'Brien. Sorting them by name puts
// Arruela first, and OK returns its code 3, so after the sort the first row is the current one.
void TestSearchDialogs::global5TitleClickSorts()
{
    TF_PesquisaGlobal5 dlg;
    QString firstAfterFilter;
    whenModal([&](QWidget *d) {
        auto *grid = part<QTableView>(d, "DBGrid1");
        type(d, "r");
        click(d, "B_Localiza");
        clickTitle(grid, 1);
        firstAfterFilter = cell(grid, 0, 1);
        click(d, "B_OK");
    });
    const QVariant v = dlg.Open(SearchFixture::itemsSql(), 1, 2, 3, pgWordSearch);
    QCOMPARE(firstAfterFilter, QString("Arruela de pressão"));
    QCOMPARE(v.toLongLong(), 3);
    // Read after the title click, so the filter has to survive the sort. The cast to text lets the
    // same form of filter work on a numeric column such as Código.
    QCOMPARE(dlg.search().lines().at(4), QString("WHERE UPPER(\"Descrição\"::text) LIKE :WordSearch"));
}

// With pgSingle the search panel is hidden and F3 must not add a filter: the statement keeps five
// lines, against six after the searches in global5KeysSearch. Return in the grid confirms the
// current row.
void TestSearchDialogs::global5PlainList()
{
    TF_PesquisaGlobal5 dlg;
    bool panelShown = true;
    QStringList linesAfterF3;
    bool active = false;
    whenModal([&](QWidget *d) {
        active = QTest::qWaitForWindowActive(d);   // F3 is a shortcut: it reaches the active window only
        panelShown = part<QWidget>(d, "Panel1")->isVisible();
        QTest::keyClick(part<QTableView>(d, "DBGrid1"), Qt::Key_F3);
        linesAfterF3 = dlg.search().lines();
        enter(part<QTableView>(d, "DBGrid1"));
    });
    // The order is part of the statement because the first row is expected to be code 1; without
    // it the server may return the rows in any order.
    const QVariant v = dlg.Open(SearchFixture::itemsSql() + " order by codigo", 1, 2, 3, pgSingle);
    QVERIFY(active);
    QVERIFY(!panelShown);
    QCOMPARE(linesAfterF3.size(), 5);
    QCOMPARE(v.toLongLong(), 1);
}

// Covers the keyboard. Clearing the box disables B_Localiza while F3 still searches, Return on a
// search without a match moves the focus to the grid, and Escape there cancels.
void TestSearchDialogs::global5KeysSearch()
{
    TF_PesquisaGlobal5 dlg;
    int rowsAfterF3 = 0;
    QWidget *focusAfterEnter = nullptr;
    bool localizaEnabled = true;
    bool active = false;
    whenModal([&](QWidget *d) {
        active = QTest::qWaitForWindowActive(d);   // F3 is a shortcut: it reaches the active window only
        auto *grid = part<QTableView>(d, "DBGrid1");
        type(d, "");
        localizaEnabled = part<QWidget>(d, "B_Localiza")->isEnabled();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F3);   // empty box: every row with a name
        rowsAfterF3 = grid->model()->rowCount();
        type(d, "zz");
        enter(part<QLineEdit>(d, "Word_Search"));
        focusAfterEnter = d->focusWidget();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    QVERIFY(dlg.Open(SearchFixture::itemsSql(), 1, 2, 3, pgWordSearch).isNull());
    QVERIFY(active);
    QVERIFY(!localizaEnabled);
    // Six items less item 20. Its name is null, and LIKE on null is not true, so even a pattern
    // matching any text leaves it out.
    QCOMPARE(rowsAfterF3, 5);
    // Comparing the pointer is valid after Open, since the grid belongs to dlg, which lives until
    // the end of the test.
    QCOMPARE(focusAfterEnter, dlg.findChild<QTableView *>("DBGrid1"));
    // Two searches were made, and the statement is still expected to have six lines: a new filter
    // takes the place of the old one.
    QCOMPARE(dlg.search().lines().size(), 6);
}

// Two failures take different ways. The failed search reaches the ExceptionBoundary handler and
// leaves the dialog open with an empty grid; the failed confirmation leaves Open as an exception.
// That is why m_errors must hold one message, not two.
void TestSearchDialogs::global5FailingSearchIsReportedAndStaysOpen()
{
    TF_PesquisaGlobal5 dlg;
    bool stayed = false;
    int rows = -1;
    whenModal([&](QWidget *d) {
        type(d, "a");
        enter(part<QLineEdit>(d, "Word_Search"));
        stayed = d->isVisible();
        rows = part<QTableView>(d, "DBGrid1")->model()->rowCount();
        click(d, "B_OK");
    });
    // DefaultField beyond the list: no column, the server rejects the filter;
    // confirming then fails, as the closed query has nothing to give.
    QVERIFY_THROWS_EXCEPTION(std::exception, dlg.Open(SearchFixture::itemsSql(), 1, 5, 3, pgWordSearch));
    QVERIFY(stayed);
    QCOMPARE(rows, 0);
    QCOMPARE(m_errors.size(), 1);
    // Without a column the filter quotes an empty name, which PostgreSQL refuses as a zero-length
    // identifier. The check relies on the server's messages being in English.
    QVERIFY(m_errors.first().contains("zero-length"));
}

// Fields and operators are both counted from 1. For this dialog the operators 1, 2 and 3 stand for
// Iniciado, Finalizado and Contendo.
void TestSearchDialogs::global5Preselection_data()
{
    QTest::addColumn<int>("defaultField");
    QTest::addColumn<int>("defaultOperator");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("operatorEntry");
    QTest::newRow("cost object") << 2 << 2 << "Descrição" << "Finalizado";
    QTest::newRow("family") << 2 << 1 << "Descrição" << "Iniciado";
    QTest::newRow("material") << 1 << 3 << "Código" << "Contendo";
    // The statement has two columns, so field 3 lies just past the end, and operator 10 is past
    // its list too. Both boxes must then show no selection instead of falling back to an entry.
    QTest::newRow("beyond") << 3 << 10 << "" << "";
}

void TestSearchDialogs::global5Preselection()
{
    QFETCH(int, defaultField);
    QFETCH(int, defaultOperator);
    QFETCH(QString, column);
    QFETCH(QString, operatorEntry);
    TF_PesquisaGlobal5 dlg;
    QString shownColumn, shownOperator;
    whenModal([&](QWidget *d) {
        shownColumn = part<QComboBox>(d, "ComboBox1")->currentText();
        shownOperator = part<QComboBox>(d, "ComboBox2")->currentText();
        // Escape goes to the search box here, where global5KeysSearch sends it to the grid; both
        // have to cancel.
        QTest::keyClick(part<QLineEdit>(d, "Word_Search"), Qt::Key_Escape);
    });
    QVERIFY(dlg.Open(SearchFixture::itemsSql(), 1, defaultField, defaultOperator, pgWordSearch).isNull());
    QCOMPARE(shownColumn, column);
    QCOMPARE(shownOperator, operatorEntry);
}

// Opens the same dialog object twice. The text and the chosen radio button are kept although the
// first opening was cancelled, but the list comes up unfiltered.
void TestSearchDialogs::global5SearchTextCarriesOver()
{
    TF_PesquisaGlobal5 dlg;
    whenModal([](QWidget *d) {
        type(d, "porc");
        click(d, "RadioIdentico");
        click(d, "B_Cancela");
    });
    QVERIFY(dlg.Open(SearchFixture::itemsSql(), 1, 2, 3, pgWordSearch).isNull());
    QString text, selected;
    bool identico = false;
    int rows = 0;
    whenModal([&](QWidget *d) {
        text = part<QLineEdit>(d, "Word_Search")->text();
        // The kept text must come up selected, so that typing replaces it instead of adding to it.
        selected = part<QLineEdit>(d, "Word_Search")->selectedText();
        identico = part<QAbstractButton>(d, "RadioIdentico")->isChecked();
        rows = part<QTableView>(d, "DBGrid1")->model()->rowCount();   // unfiltered
        click(d, "B_Cancela");
    });
    dlg.Open(SearchFixture::itemsSql(), 1, 2, 3, pgWordSearch);
    QCOMPARE(text, QString("porc"));
    QCOMPARE(selected, QString("porc"));
    QVERIFY(identico);
    // Six rows include item 20, whose null name a filter on Descrição would have dropped. This is
    // how the count shows that the kept text was not applied.
    QCOMPARE(rows, 6);
}

// A column named rowid is hidden in the grid and missing from the list of search columns. It is
// the first field of the statement, which makes Código field 2 and Descrição field 3 in the call
// to Open.
void TestSearchDialogs::global5HidesRowIdentifier()
{
    TF_PesquisaGlobal5 dlg;
    bool hiddenAtOpen = false, hiddenAfterSearch = false;
    QStringList columns;
    whenModal([&](QWidget *d) {
        auto *grid = part<QTableView>(d, "DBGrid1");
        auto *list = part<QComboBox>(d, "ComboBox1");
        for (int i = 0; i < list->count(); ++i)
            columns << list->itemText(i);
        // Column 1 is checked as well, so a grid with everything hidden does not pass.
        hiddenAtOpen = grid->isColumnHidden(0) && !grid->isColumnHidden(1);
        type(d, "o");
        click(d, "B_Localiza");
        // A search runs a changed statement, and the column must still be hidden when the new rows
        // are in.
        hiddenAfterSearch = grid->isColumnHidden(0);
        click(d, "B_Cancela");
    });
    dlg.Open("select ctid as rowid, codigo as \"Código\", nome as \"Descrição\" from pesq_item", 2, 3, 3,
             pgWordSearch);
    QCOMPARE(columns, (QStringList{"Código", "Descrição"}));
    QVERIFY(hiddenAtOpen);
    QVERIFY(hiddenAfterSearch);
}

// This dialog takes its input from parametrosPesquisa and returns an optional list of strings,
// which has no value after Cancel. A column named ATIVO brings up the activity panel, and a user's
// search with one match confirms as in global5.
void TestSearchDialogs::reportWarehouseLookup()
{
    TF_PesquisaGlobal5Report dlg;
    int rowsOnShow = 0;
    bool activityShown = false, marksShown = true;
    whenModal([&](QWidget *d) {
        rowsOnShow = part<QTableView>(d, "cxGrid1")->model()->rowCount();
        activityShown = part<QWidget>(d, "pnlAtivo")->isVisible();
        marksShown = part<QWidget>(d, "pnlMultiplasSelecao")->isVisible();
        type(d, "porca");
        enter(part<QLineEdit>(d, "Word_Search"));
    });
    dlg.parametrosPesquisa.Sql = SearchFixture::itemsWithActivitySql();
    const std::optional<QStringList> list = dlg.Open();
    // Codes 1, 2 and 4. Items 3 and 12 are inactive, and item 20 is active but has no name, so the
    // search made on opening already applies both conditions.
    QCOMPARE(rowsOnShow, 3);   // active rows with a name
    QVERIFY(activityShown);
    QVERIFY(!marksShown);
    QVERIFY(list.has_value());
    QCOMPARE(*list, QStringList{"2"});
    // Open clears the parameters before it returns, so a caller has to fill them in again for
    // every call.
    QVERIFY(dlg.parametrosPesquisa.Sql.isEmpty());
    QVERIFY(dlg.parametrosPesquisa.nomeCampoAtivo.isEmpty());
}

// Cancelling resets the parameters too. DefaultField and ResultField are set to 1 and 2, the
// reverse of the 2 and 1 expected afterwards, so a reset that did not happen would be noticed.
void TestSearchDialogs::reportCancelResetsParameters()
{
    TF_PesquisaGlobal5Report dlg;
    QString column;
    whenModal([&](QWidget *d) {
        column = part<QComboBox>(d, "ComboBox1")->currentText();
        click(d, "B_Cancela");
    });
    dlg.parametrosPesquisa.Sql = SearchFixture::itemsSql();
    dlg.parametrosPesquisa.DefaultField = 1;
    dlg.parametrosPesquisa.ResultField = 2;
    QVERIFY(!dlg.Open().has_value());
    QCOMPARE(column, QString("Código"));
    QCOMPARE(dlg.parametrosPesquisa.DefaultField.toInt(), 2);
    QCOMPARE(dlg.parametrosPesquisa.ResultField.toInt(), 1);
    QVERIFY(dlg.parametrosPesquisa.Sql.isEmpty());
}

// The search made on opening finds a single row here, yet the dialog has to wait for OK. One match
// confirms only when the user started the search; otherwise the dialog would vanish before being
// seen.
void TestSearchDialogs::reportSearchOnShowNeverConfirms()
{
    TF_PesquisaGlobal5Report dlg;
    bool stayed = false;
    whenModal([&](QWidget *d) {
        stayed = d->isVisible() && part<QTableView>(d, "cxGrid1")->model()->rowCount() == 1;
        click(d, "B_OK");
    });
    dlg.parametrosPesquisa.Sql = "select codigo, nome from pesq_item where codigo = 2";
    const std::optional<QStringList> list = dlg.Open();
    QVERIFY(stayed);
    // value_or turns a cancelled dialog into the list "none", which fails the comparison with a
    // readable value; dereferencing an empty optional would be undefined.
    QCOMPARE(list.value_or(QStringList{"none"}), QStringList{"2"});
}

// The dialog starts with chkAtivos on and chkInativos off. The first click therefore leaves
// neither and raises the message; the next two give the inactive rows alone and then both kinds.
void TestSearchDialogs::reportActivityOptions()
{
    TF_PesquisaGlobal5Report dlg;
    QString message;
    int rowsAfterMessage = 0, inactiveRows = 0, allRows = 0;
    QColor inactiveColour;
    whenModal([&](QWidget *d) {
        auto *grid = part<QTableView>(d, "cxGrid1");
        type(d, "");
        enter(part<QLineEdit>(d, "Word_Search"));   // Enter searches with an empty box too
        // Has to come before the click, which raises the box; nothing else in this test would
        // answer it.
        answerMessageBox(d, message);
        click(d, "chkAtivos");   // neither option left
        rowsAfterMessage = grid->model()->rowCount();
        click(d, "chkInativos");
        inactiveRows = grid->model()->rowCount();
        // Column 0 of this grid is for the marks, so column 1 is the first one with data. Rows of
        // inactive items are expected in red.
        inactiveColour = grid->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>();
        click(d, "chkAtivos");
        allRows = grid->model()->rowCount();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    dlg.parametrosPesquisa.Sql = SearchFixture::itemsWithActivitySql();
    QVERIFY(!dlg.Open().has_value());
    QCOMPARE(message, QString("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    // The rows found before the message, codes 1, 2 and 4, stay in the grid.
    QCOMPARE(rowsAfterMessage, 3);
    // Codes 3 and 12. The message does not switch chkAtivos back on, or the active rows would be
    // counted here too.
    QCOMPARE(inactiveRows, 2);
    QCOMPARE(inactiveColour, QColor(Qt::red));
    // Three active and two inactive rows. Item 20 is still missing for want of a name.
    QCOMPARE(allRows, 5);
    QVERIFY(m_errors.isEmpty());
}

// The first click on a title sorts upwards, the second downwards. Descrição is the second column
// of the statement but number 2 in the grid, counted from 0, because the marks come first.
void TestSearchDialogs::reportTitleClickSortsLoadedRows()
{
    TF_PesquisaGlobal5Report dlg;
    QStringList firsts;
    QString statementAfter;
    whenModal([&](QWidget *d) {
        auto *grid = part<QTableView>(d, "cxGrid1");
        clickTitle(grid, 2);
        firsts << cell(grid, 0, 2);
        clickTitle(grid, 2);
        firsts << cell(grid, 0, 2);
        statementAfter = dlg.search().query().sql();
        click(d, "B_OK");
    });
    dlg.parametrosPesquisa.Sql = SearchFixture::itemsSql() + " order by codigo";
    const std::optional<QStringList> list = dlg.Open();
    // The order expected goes by character code and not by the alphabet: "r" comes before "ç", so
    // Arruela precedes Ação, which is also in the list.
    QCOMPARE(firsts, (QStringList{"Arruela de pressão", "Porca"}));
    QVERIFY(!statementAfter.contains("ORDER BY \""));   // sorted in the grid, not on the server
    // The current row stays on its record: the first one shown at open.
    QCOMPARE(list.value_or(QStringList{"none"}), QStringList{"1"});
}

// With multiple selection the result is the marked rows in grid order, not the current row. Rows 0
// and 2 are codes 1 and 3; row 4, code 12, is marked and unmarked again. SEL does not count as a
// result field: field 1 still gives Código.
void TestSearchDialogs::reportMultipleSelection()
{
    TF_PesquisaGlobal5Report dlg;
    bool marksShown = false, checkColumnShown = false;
    whenModal([&](QWidget *d) {
        auto *grid = part<QTableView>(d, "cxGrid1");
        marksShown = part<QWidget>(d, "pnlMultiplasSelecao")->isVisible();
        checkColumnShown = !grid->isColumnHidden(0);
        clickCheckBox(grid, 0);
        clickCheckBox(grid, 2);
        clickCheckBox(grid, 4);
        clickCheckBox(grid, 4);   // and off again
        click(d, "B_OK");
    });
    dlg.parametrosPesquisa.Sql = "select 0 as SEL, codigo as \"Código\", nome as \"Descrição\" from pesq_item"
                                 " order by codigo";
    dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const std::optional<QStringList> list = dlg.Open();
    QVERIFY(marksShown);
    QVERIFY(checkColumnShown);
    QCOMPARE(list.value_or(QStringList{"none"}), (QStringList{"1", "3"}));
    // The flag is reset with the other parameters, so the next call selects a single row unless
    // the caller sets it again.
    QVERIFY(!dlg.parametrosPesquisa.utilizaMultiplasSelecao);
}

// Marking everything and clicking row 1 leaves codes 1, 3, 4 and 12. Inverting turns that into
// code 2 alone, and the click on row 3 adds code 4.
void TestSearchDialogs::reportMarkingButtons()
{
    TF_PesquisaGlobal5Report dlg;
    whenModal([&](QWidget *d) {
        auto *grid = part<QTableView>(d, "cxGrid1");
        click(d, "b_SelecionarTodos");
        clickCheckBox(grid, 1);
        click(d, "b_InverterSelecao");
        clickCheckBox(grid, 3);
        click(d, "B_OK");
    });
    dlg.parametrosPesquisa.Sql = "select 0 as SEL, codigo, nome from pesq_item order by codigo";
    dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
    QCOMPARE(dlg.Open().value_or(QStringList{"none"}), (QStringList{"2", "4"}));
}

// A double click marks the row and confirms in one go, without OK. It is aimed at column 2, away
// from the check boxes in column 0, so the mark has to come from the double click itself.
void TestSearchDialogs::reportDoubleClickMarksAndConfirms()
{
    TF_PesquisaGlobal5Report dlg;
    whenModal([&](QWidget *d) {
        auto *grid = part<QTableView>(d, "cxGrid1");
        const QRect r = grid->visualRect(grid->model()->index(1, 2));
        // A double click is a press and release followed by the double-click event.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    });
    dlg.parametrosPesquisa.Sql = "select 0 as SEL, codigo, nome from pesq_item order by codigo";
    dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
    QCOMPARE(dlg.Open().value_or(QStringList{"none"}), QStringList{"2"});
}

// A statement that cannot be opened must throw out of Open before the dialog is shown. The caller
// would otherwise take the failure for a cancelled search, as both leave it without a list.
void TestSearchDialogs::reportOpenFailureReachesTheCaller()
{
    TF_PesquisaGlobal5Report dlg;
    // Runs inside the dialog's loop if it shows, or right after Open if not.
    bool shown = false;
    QTimer::singleShot(0, &dlg, [&] {
        if (dlg.isVisible()) {
            shown = true;
            // Ends a dialog that was shown against expectation, so that the test fails instead of
            // waiting for a user.
            dlg.reject();
        }
    });
    dlg.parametrosPesquisa.Sql = "select * from tabela_que_nao_existe";
    dlg.parametrosPesquisa.DefaultField = 1;
    // A failure, not Cancel: the caller's own boundary reports it.
    QVERIFY(!ExceptionBoundary::run([&] { dlg.Open(); }));
    // The zero timer fires only when events are processed, and Open ran no loop if it threw early.
    // Without this call shown would be checked before the timer had looked.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().contains("tabela_que_nao_existe"), qPrintable(m_errors.first()));
    // DefaultField was set to 1 above and is back at 2, so the parameters are reset on failure as
    // well as on OK and Cancel.
    QCOMPARE(dlg.parametrosPesquisa.DefaultField.toInt(), 2);
}

// The limit lies between three and four columns: up to three share the width of the grid, while
// four get widths the user can change.
void TestSearchDialogs::reportWidths_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("stretched");
    QTest::newRow("three columns stretch") << "select codigo, nome, criado from pesq_item" << true;
    QTest::newRow("four columns fit") << "select codigo, nome, criado, codigo * 2 as dobro from pesq_item" << false;
}

void TestSearchDialogs::reportWidths()
{
    QFETCH(QString, sql);
    QFETCH(bool, stretched);
    TF_PesquisaGlobal5Report dlg;
    // Starts as Fixed, which neither data row expects, so a mode that was not read cannot pass.
    QHeaderView::ResizeMode mode = QHeaderView::Fixed;
    whenModal([&](QWidget *d) {
        // Section 1 is the first column of the statement; section 0 belongs to the marks.
        mode = part<QTableView>(d, "cxGrid1")->horizontalHeader()->sectionResizeMode(1);
        click(d, "B_Cancela");
    });
    dlg.parametrosPesquisa.Sql = sql;
    dlg.Open();
    QCOMPARE(mode, stretched ? QHeaderView::Stretch : QHeaderView::Interactive);
}

// Opens one dialog object with two different statements. What was hidden or shown for the first
// must not carry over to the second, which has more columns.
void TestSearchDialogs::reportLaterCallShowsAllItsColumns()
{
    TF_PesquisaGlobal5Report dlg;
    QList<int> shown;
    const auto countShown = [&](QWidget *d) {
        auto *grid = part<QTableView>(d, "cxGrid1");
        int n = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            n += grid->isColumnHidden(c) ? 0 : 1;
        shown << n;
        click(d, "B_Cancela");
    };
    whenModal(countShown);
    dlg.parametrosPesquisa.Sql = "select codigo, nome from pesq_item";
    dlg.Open();
    whenModal(countShown);
    dlg.parametrosPesquisa.Sql = "select codigo, nome, criado, codigo * 2 as dobro, ativo from pesq_item";
    dlg.Open();
    // The first statement shows both its columns. The second has five and shows four, since the
    // activity column ativo is not displayed.
    QCOMPARE(shown, (QList<int>{2, 4}));
}

// Differs from global5 in two ways: a single match does not confirm, so Return in the grid is
// needed, and operator 1 is Contendo, where global5 has Iniciado. Result field 2 makes Open return
// the name.
void TestSearchDialogs::global2SingleRowStaysOpen()
{
    TF_PesquisaGlobal2 dlg;
    QString operatorEntry;
    bool stayed = false;
    whenModal([&](QWidget *d) {
        operatorEntry = part<QComboBox>(d, "ComboBox2")->currentText();
        type(d, "porca");
        enter(part<QLineEdit>(d, "Word_Search"));
        stayed = d->isVisible() && part<QTableView>(d, "DBGrid1")->model()->rowCount() == 1;
        enter(part<QTableView>(d, "DBGrid1"));
    });
    const QVariant v = dlg.Open(SearchFixture::itemsSql(), 2, 2, 1, pgWordSearch);
    QCOMPARE(operatorEntry, QString("Contendo"));
    QVERIFY(stayed);
    QCOMPARE(v.toString(), QString("Porca"));
}

// Here the caller writes the condition into the statement itself, with :WordSearch as the place
// for the text. "par" finds Parafuso alone, and the dialog still waits for OK. The second half
// opens the same object again and cancels.
void TestSearchDialogs::globalWordSearch()
{
    TF_PesquisaGlobal dlg;
    dlg.query().setSql("select codigo, nome from pesq_item\nwhere upper(nome) like :WordSearch\norder by codigo");
    dlg.WordSearch = true;
    dlg.ResultField = 1;
    int rowsOnShow = 0, rowsFound = 0;
    bool stayed = false;
    whenModal([&](QWidget *d) {
        auto *grid = part<QTableView>(d, "DBGrid1");
        rowsOnShow = grid->model()->rowCount();
        type(d, "par");
        click(d, "B_Pesquisa");
        rowsFound = grid->model()->rowCount();
        stayed = d->isVisible();
        click(d, "B_OK");
    });
    QCOMPARE(dlg.Open().toLongLong(), 1);
    // On opening the condition already applies with an empty text, which matches any name but not
    // the null one of item 20.
    QCOMPARE(rowsOnShow, 5);
    QCOMPARE(rowsFound, 1);
    QVERIFY(stayed);
    QCOMPARE(dlg.GetResults(2).toString(), QString("Parafuso sextavado"));

    // Starts non-empty, because the box is expected to be empty: unlike global5, this dialog does
    // not keep the search text.
    QString textOnShow = "x";
    whenModal([&](QWidget *d) {
        textOnShow = part<QLineEdit>(d, "Word_Search")->text();
        click(d, "B_Cancela");
    });
    QVERIFY(dlg.Open().isNull());
    QVERIFY(textOnShow.isEmpty());
    // Cancel does not clear the row of the last confirmed opening. GetResults alone therefore does
    // not tell a caller whether the latest call was confirmed; the value of Open does.
    QCOMPARE(dlg.GetResults(2).toString(), QString("Parafuso sextavado"));
}

// A title click sorts on the server here. When that fails, the dialog shows its own message,
// brings the five rows back and must go on sorting by other columns.
void TestSearchDialogs::globalTitleSortAndFilterError()
{
    TF_PesquisaGlobal dlg;
    // json has no ordering: a click on its title fails on the server.
    const QString sql = "select codigo, '{}'::json as extra from pesq_item\nwhere upper(nome) like :WordSearch";
    dlg.query().setSql(sql);
    dlg.WordSearch = true;
    QString message;
    QStringList firsts;
    int rowsAfterError = 0;
    whenModal([&](QWidget *d) {
        auto *grid = part<QTableView>(d, "DBGrid1");
        answerMessageBox(d, message);
        clickTitle(grid, 1);
        rowsAfterError = grid->model()->rowCount();
        for (int i = 0; i < 3; ++i) {
            clickTitle(grid, 0);
            firsts << cell(grid, 0, 0);
        }
        click(d, "B_Cancela");
    });
    dlg.Open();
    QCOMPARE(message, QString("Erro no filtro!"));
    QCOMPARE(rowsAfterError, 5);
    // Three clicks on codigo sort up, down and up again. The highest code is 12 and not 20,
    // because the condition on the name drops item 20.
    QCOMPARE(firsts, (QStringList{"1", "12", "1"}));
    QVERIFY(dlg.query().sql().contains("upper(nome) like :WordSearch"));
    // The failure was dealt with in the message box and must not be reported a second time through
    // the boundary.
    QVERIFY(m_errors.isEmpty());
}

// Without a word search the panel is hidden and the statement needs no :WordSearch. Codes run
// downwards from 20, so one step down reaches code 12, and result field 2 gives its name, Ação.
void TestSearchDialogs::globalWithoutWordSearch()
{
    TF_PesquisaGlobal dlg;
    dlg.query().setSql("select codigo, nome from pesq_item order by codigo desc");
    dlg.WordSearch = false;
    dlg.ResultField = 2;
    bool panelShown = true;
    whenModal([&](QWidget *d) {
        auto *grid = part<QTableView>(d, "DBGrid1");
        panelShown = part<QWidget>(d, "Panel1")->isVisible();
        QTest::keyClick(grid, Qt::Key_F3);
        QTest::keyClick(grid, Qt::Key_Down);
        enter(grid);
    });
    QCOMPARE(dlg.Open().toString(), QString("Ação"));
    QVERIFY(!panelShown);
    QVERIFY(m_errors.isEmpty());
}

// Supplies main() with a QApplication, which widgets need. As the Q_OBJECT class is declared in
// this source file, its moc output is included at the end.
QTEST_MAIN(TestSearchDialogs)
// What every dialog has alike: its menus, the grid's menu popping up where
// asked, and the panels stacked above (and below) the grid.
void TestSearchDialogs::frame_data()
{
    // kind selects the dialog in frame(), and searchMenuOwner is the widget whose context menu
    // request opens PopupMenu2. topPanels must be listed from the top down, as frame() adds up
    // their heights in that order.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<QString>("searchMenuOwner");
    QTest::addColumn<QString>("searchEntry");
    QTest::addColumn<QStringList>("topPanels");
    QTest::addColumn<QString>("bottomPanel");

    QTest::newRow("global") << "global" << "DBGrid1" << "Panel1" << "Pesquisar2"
                            << QStringList{"ToolBar1", "Panel1"} << QString();
    QTest::newRow("global2") << "global2" << "DBGrid1" << "Panel1" << "Localizar1"
                             << QStringList{"ToolBar1", "Panel1"} << QString();
    QTest::newRow("global5") << "global5" << "DBGrid1" << "Word_Search" << "Localizar1"
                             << QStringList{"ToolBar1", "Panel1"} << QString();
    QTest::newRow("report") << "report" << "cxGrid1" << "Word_Search" << "Localizar1"
                            << QStringList{"ToolBar1", "Panel1", "pnlAtivo"} << "pnlMultiplasSelecao";
}

// One action inspects whichever dialog is up and ends it with Escape. It copies texts, positions
// and rectangles into locals, because the dialogs are local to the branches below and are gone
// when the checks run.
void TestSearchDialogs::frame()
{
    QFETCH(QString, kind);
    QFETCH(QString, gridName);
    QFETCH(QString, searchMenuOwner);
    QFETCH(QString, searchEntry);
    QFETCH(QStringList, topPanels);
    QFETCH(QString, bottomPanel);

    QStringList gridEntries, searchEntries;
    bool gridMenuShown = false, searchMenuShown = false;
    QPoint gridMenuAt, gridMenuExpected;
    QList<QRect> stack;
    QStringList hidden;
    QRect gridRect, bottomRect;
    QSize size;
    const auto entries = [](QMenu *menu) {
        QStringList names;
        for (QAction *a : menu->actions())
            names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return names;
    };
    const auto inspect = [&](QWidget *d) {
        auto *gridMenu = d->findChild<QMenu *>("PopupMenu1");
        auto *searchMenu = d->findChild<QMenu *>("PopupMenu2");
        if (!gridMenu || !searchMenu)
            qFatal("menus missing");
        gridEntries = entries(gridMenu);
        searchEntries = entries(searchMenu);
        auto *grid = part<QTableView>(d, gridName.toLatin1().constData());
        const QPoint p(4, 4);
        // Emitting the signal takes the place of a right click. The menu has to pop up without
        // blocking, as its state is read on the next line.
        emit grid->customContextMenuRequested(p);
        gridMenuShown = gridMenu->isVisible();
        gridMenuAt = gridMenu->pos();
        // An item view gives this position relative to its viewport. Mapped from the grid itself,
        // the menu would appear too high by the height of the column titles.
        gridMenuExpected = grid->viewport()->mapToGlobal(p);
        gridMenu->close();
        emit part<QWidget>(d, searchMenuOwner.toLatin1().constData())->customContextMenuRequested(p);
        searchMenuShown = searchMenu->isVisible();
        searchMenu->close();

        // Enlarges the dialog before measuring, so the panels and the grid must follow a change of
        // size and not merely start out in the right place.
        d->resize(d->width() + 40, d->height() + 30);
        size = d->size();
        QStringList panels = topPanels;
        if (!bottomPanel.isEmpty())
            panels << bottomPanel;
        for (const QString &name : std::as_const(panels)) {
            auto *panel = part<QWidget>(d, name.toLatin1().constData());
            if (!panel->isVisible())
                hidden << name;
            stack << panel->geometry();
        }
        // The bottom panel was appended last, so taking it off leaves the top panels in stack.
        if (!bottomPanel.isEmpty())
            bottomRect = stack.takeLast();
        gridRect = grid->geometry();
        QTest::keyClick(grid, Qt::Key_Escape);
    };
    whenModal(inspect);

    if (kind == "global") {
        TF_PesquisaGlobal dlg;
        dlg.query().setSql("select codigo, nome from pesq_item\nwhere upper(nome) like :WordSearch");
        dlg.WordSearch = true;
        QVERIFY(dlg.Open().isNull());
    } else if (kind == "global2") {
        TF_PesquisaGlobal2 dlg;
        QVERIFY(dlg.Open(SearchFixture::itemsSql(), 1, 2, 1, pgWordSearch).isNull());
    } else if (kind == "global5") {
        TF_PesquisaGlobal5 dlg;
        QVERIFY(dlg.Open(SearchFixture::itemsSql(), 1, 2, 3, pgWordSearch).isNull());
    } else {
        TF_PesquisaGlobal5Report dlg;
        // SEL with the multiple selection flag brings up the bottom panel, and ATIVO the activity
        // panel. Both are hidden for simpler statements, and the data row expects to see them.
        dlg.parametrosPesquisa.Sql = "select 0 as SEL, codigo, nome, ativo as ATIVO from pesq_item";
        dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!dlg.Open().has_value());
    }

    QCOMPARE(gridEntries, (QStringList{"Pesquisar1", "-", "OK1", "Cancela1"}));
    QCOMPARE(searchEntries, QStringList{searchEntry});
    QVERIFY(gridMenuShown);
    QCOMPARE(gridMenuAt, gridMenuExpected);
    QVERIFY(searchMenuShown);
    QCOMPARE(hidden, QStringList());
    QCOMPARE(stack.size(), topPanels.size());
    // Each panel must begin where the one above ends: heights of 30 and 50 give tops of 0 and 30,
    // and the grid then starts at 80.
    int top = 0;
    for (const QRect &r : std::as_const(stack)) {
        QCOMPARE(r.top(), top);
        QCOMPARE(r.left(), 0);
        QCOMPARE(r.width(), size.width());
        top += r.height();
    }
    const int end = bottomPanel.isEmpty() ? size.height() : bottomRect.top();
    if (!bottomPanel.isEmpty()) {
        // QRect::bottom() is the last row inside the rectangle, so a dialog 400 high has its lower
        // edge at 399.
        QCOMPARE(bottomRect.bottom(), size.height() - 1);
        QCOMPARE(bottomRect.width(), size.width());
    }
    // The grid must fill exactly what the panels leave, with neither a gap nor an overlap.
    QCOMPARE(gridRect, QRect(0, top, size.width(), end - top));
    QVERIFY(m_errors.isEmpty());
}

namespace {
// Opens the dialog of kind on statement sql; action runs once it is up.
// True when the dialog was confirmed.
bool runDialog(const QString &kind, const QString &sql, std::function<void(QWidget *)> action)
{
    // Armed before any dialog exists, since Open does not return until the action has ended it.
    whenModal(std::move(action));
    if (kind == "global") {
        TF_PesquisaGlobal dlg;
        dlg.query().setSql(sql);
        dlg.WordSearch = false;
        return !dlg.Open().isNull();
    }
    if (kind == "global2") {
        TF_PesquisaGlobal2 dlg;
        return !dlg.Open(sql, 1, 2, 1, pgWordSearch).isNull();
    }
    if (kind == "global5") {
        TF_PesquisaGlobal5 dlg;
        return !dlg.Open(sql, 1, 2, 3, pgWordSearch).isNull();
    }
    TF_PesquisaGlobal5Report dlg;
    dlg.parametrosPesquisa.Sql = sql;
    return dlg.Open().has_value();
}
} // namespace

// The texts are made long and of uneven width, so that columns left at a default width would cut
// them. Codes are padded to six digits: 12 becomes 000012.
void TestSearchDialogs::columnsFitTheirContents_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<QString>("sql");
    // coalesce keeps item 20 in play: in SQL, joining text with null gives null, and its whole
    // description would be lost.
    const QString twoColumns = QStringLiteral(
        "select lpad(codigo::text, 6, '0') as \"Código\", 'Oficina - Administração - ' || coalesce(nome, '') || ' - Setor de manutenção' "
        "as \"Descrição\" from pesq_item");
    // Four columns, because with three the report dialog stretches them over the grid instead of
    // fitting them, as reportWidths shows.
    const QString fourColumns = QStringLiteral(
        "select lpad(codigo::text, 6, '0') as codigo, 'Alicate universal isolado ' || coalesce(nome, '') || ' com cabo emborrachado' as nome, "
        "criado, codigo * 2 as dobro from pesq_item");
    QTest::newRow("global") << "global" << "DBGrid1" << twoColumns;
    QTest::newRow("global2") << "global2" << "DBGrid1" << twoColumns;
    QTest::newRow("global5") << "global5" << "DBGrid1" << twoColumns;
    QTest::newRow("report, four columns") << "report" << "cxGrid1" << fourColumns;
}

// Every shown column as wide as its texts, the last one reaching the grid's
// right edge, one line per row; a cell cut after all shows its whole text
// as a tool tip, a whole one none.
void TestSearchDialogs::columnsFitTheirContents()
{
    QFETCH(QString, kind);
    QFETCH(QString, gridName);
    QFETCH(QString, sql);
    QStringList cut;
    int lastRight = -1, viewportWidth = 0, rowHeight = 0, lineHeight = 0, rows = 0;
    bool wraps = true, tipOnWhole = true;
    QString tip, full;
    runDialog(kind, sql, [&](QWidget *d) {
        auto *grid = part<QTableView>(d, gridName.toLatin1().constData());
        QAbstractItemModel *model = grid->model();
        QHeaderView *header = grid->horizontalHeader();
        rows = model->rowCount();
        wraps = grid->wordWrap();
        lineHeight = grid->fontMetrics().height();
        rowHeight = rows > 0 ? grid->rowHeight(0) : 0;
        viewportWidth = grid->viewport()->width();
        int last = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                last = c;
        // The right edge of the last shown column, in viewport coordinates so that it can be
        // compared with the viewport's width.
        lastRight = header->sectionViewportPosition(last) + header->sectionSize(last);
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            for (int r = 0; r < rows; ++r) {
                const QString text = model->index(r, c).data().toString();
                // Compares the bare width of the text, without cell margins, so an entry here
                // means letters really are missing. It is noted as row, column and text for the
                // failure message.
                if (grid->fontMetrics().horizontalAdvance(text) > grid->columnWidth(c))
                    cut << QStringLiteral("%1,%2: %3").arg(r).arg(c).arg(text);
            }
        }
        // The first shown column narrowed by hand as far as the header lets
        // it (its minimum section size): its texts, six digits, are cut now.
        int first = 0;
        while (grid->isColumnHidden(first))
            ++first;
        const QModelIndex index = model->index(0, last);
        const QRect whole = grid->visualRect(index);
        // The event is built by hand, as no mouse rests on the cell. It is sent before the column
        // is narrowed, while the cell still shows its whole text.
        QHelpEvent onWhole(QEvent::ToolTip, whole.center(), grid->viewport()->mapToGlobal(whole.center()));
        QApplication::sendEvent(grid->viewport(), &onWhole);
        tipOnWhole = QToolTip::isVisible();
        header->resizeSection(last == first ? last : first, 12);
        const QModelIndex narrow = model->index(0, last == first ? last : first);
        full = narrow.data().toString();
        const QRect r = grid->visualRect(narrow);
        QHelpEvent onCut(QEvent::ToolTip, r.center(), grid->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(grid->viewport(), &onCut);
        // Read before the tip is hidden. Without a tip the string stays empty and so differs from
        // the cell's text.
        tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        // Closing counts as cancelling; the result of runDialog is not needed here.
        d->close();
    });
    // With no rows the search for cut texts would have nothing to look at and would pass.
    QVERIFY(rows > 0);
    QCOMPARE(cut, QStringList());
    // Not an exact match: when the texts need more room than the grid has, the last column may run
    // past the edge and be reached by scrolling.
    QVERIFY(lastRight >= viewportWidth);
    QVERIFY(!wraps);
    // A row holding two lines of text would be at least twice the line height: with lines of 16 it
    // must stay below 32, which leaves room for margins.
    QVERIFY2(rowHeight < 2 * lineHeight, qPrintable(QStringLiteral("%1 / %2").arg(rowHeight).arg(lineHeight)));
    QVERIFY(!tipOnWhole);
    QCOMPARE(tip, full);
    QVERIFY(m_errors.isEmpty());
}

#include "tst_searchdialogs.moc"
