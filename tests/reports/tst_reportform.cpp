// The report's filter form driven as a user drives it, on the real server:
// what it shows, the option boxes, the code fields and their searches through
// the real dialogs, the run's stops and outputs, bad input, and the module's
// opener.
#include "ReportFixture.h"
#include "../export/ExportFixture.h"

#include "engine/ModelProbe.h"

#include "controls/TNumEdit.h"
#include "data/Query.h"
#include "engine/Report.h"
#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "errors/TF_Erro.h"
#include "forms/TF_Preview.h"
#include "module/ReportModule.h"
#include "reports/ReportLayoutLabels.h"
#include "reports/ReportRun.h"
#include "reports/TF_RConsumoObjetoCusto.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <libpq-fe.h>

using namespace consumo;
using consumo::test::whenModal;
using consumo::test::whenModalOtherThan;

namespace {

// Finds a descendant of parent by object name and by type, at whatever depth. A missing name, or a
// name whose widget is not a T, aborts the whole test program through qFatal, so callers use the
// result without a null check.
template <typename T = QWidget>
T *part(QWidget *parent, const QString &name)
{
    T *w = parent->findChild<T *>(name);
    if (!w)
        qFatal("no %s", qPrintable(name));
    return w;
}

// Clicks the middle of a button named by its object name. When the button opens a modal window,
// this call returns only after that window has closed, so whatever should answer the window has to
// be registered first.
void click(QWidget *parent, const QString &button)
{
    QTest::mouseClick(part<QAbstractButton>(parent, button), Qt::LeftButton);
}

// Types text into a field as a user does, replacing what it held, and leaves it.
void typeAndLeave(QWidget *field, const QString &text)
{
    // The selection is made per widget type because a line edit and a memo share no selectAll. The
    // later Backspace then empties the field even when text is empty, which is how tests clear a
    // field. The closing Tab moves the focus on, and that is what sets off the field's exit
    // handling, such as the lookup of a description.
    field->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
        memo->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

// In a search dialog: lists every row (the search text kept from the last
// use cleared), then picks the row whose text in column shows value.
void listAll(QWidget *dialog)
{
    // The two search dialogs live for the whole test run, so a word typed by an earlier test or
    // data row could still narrow the list. Emptying the box before "B_Localiza" makes the rows
    // independent of the order the tests run in.
    auto *box = part<QLineEdit>(dialog, "Word_Search");
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    click(dialog, "B_Localiza");
}

// Reads one column in row order, as the grid displays it. The order counts: searchButtons compares
// this list with the expected one position by position, and pick turns a position in it back into
// a row.
QStringList column(QTableView *grid, int col)
{
    QStringList out;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        out << grid->model()->index(row, col).data().toString();
    return out;
}

// Selects the first row whose text equals value exactly. If there is none, nothing is clicked and
// the dialog keeps the row it had, so the mistake shows in the caller's later comparison of the
// field. The rectangle is in viewport coordinates, hence the click on the viewport and not on the
// grid; the row has to be scrolled into view.
void pick(QTableView *grid, int col, const QString &value)
{
    const int row = column(grid, col).indexOf(value);
    if (row < 0)
        return;
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// Answers the message box that opens next, keeping its text and icon.
struct BoxSeen {
    QString text;
    // NoIcon and an empty text are what a test finds when no message box came up, so its
    // comparison fails instead of reading an undefined value.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};
// Has to be called before the action that opens the box, since that action blocks until the box is
// closed. The callback writes through the reference later, so seen must outlive the action. A
// modal window of another kind is closed too, leaving seen as it was; otherwise its loop would
// keep the test waiting.
void answerBox(BoxSeen &seen)
{
    whenModal([&seen](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen.text = box->text();
            seen.icon = box->icon();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        } else {
            w->close();
        }
    });
}

} // namespace

// Each test and each of its data rows gets a new form, while the database fixture and the two
// search dialogs are shared from initTestCase to cleanupTestCase. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row and reads it with QFETCH.
class TestReportForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formOnShow_data();
    void formOnShow();
    void tabOrder();
    void dateFieldIsOneStop_data();
    void dateFieldIsOneStop();
    void dateTypedWhole_data();
    void dateTypedWhole();
    void escapeOnTheCompanyListKeepsTheForm();
    void ctrlEnterStartsACostObjectLine();
    void waitCursorUntilThePreviewShows_data();
    void waitCursorUntilThePreviewShows();
    void optionInterplay();
    void filterThereAndBack_data();
    void filterThereAndBack();
    void codeFieldExits_data();
    void codeFieldExits();
    void f3Keys_data();
    void f3Keys();
    void f3InTheListDoesNothing();
    void searchButtons_data();
    void searchButtons();
    void costObjectSearchAddsALine();
    void searchCancelledChangesNothing();
    void runStops_data();
    void runStops();
    void outputs_data();
    void outputs();
    void printDialogPrintsToFile();
    void previewExportsTheRun();
    void menuRunTakesTheFieldBeingEdited();
    void menuRunRefusesAnUnreadableCode_data();
    void menuRunRefusesAnUnreadableCode();
    void badDateText();
    void lineThatIsNoNumber();
    void wideCostObjectCodes_data();
    void wideCostObjectCodes();
    void serverErrorInALookup();
    void serverErrorWhileTheStatementOpens();
    void serverErrorReachesTheErrorDialog();
    void moduleOpensModalAndModeless();

private:
    // Builds and shows the form for the current test. The pointer returned stays owned by m_form
    // and is good until cleanup resets it.
    TF_RConsumoObjetoCusto *showForm();
    void reactivate();
    QString chosenCaption(const QString &kind);

    // The declaration order matters at destruction, which runs backwards: the form goes before the
    // search dialogs it points to, and these go before the fixture with the database connection.
    std::unique_ptr<ReportFixture> m_fx;
    std::unique_ptr<TF_PesquisaGlobal5> m_single;
    std::unique_ptr<TF_PesquisaGlobal5Report> m_report;
    std::unique_ptr<TF_RConsumoObjetoCusto> m_form;
    // Messages that reached the exception boundary during the current test. Stops the run reports
    // in its own message box do not arrive here, so most tests end by checking that the list is
    // empty.
    QStringList m_errors;
};

void TestReportForm::initTestCase()
{
    DisplayCheck::setWindowsOnAnyPlatform(true);   // offscreen here, yet the boxes are driven
    m_fx = std::make_unique<ReportFixture>(QStringLiteral("reportform"));
    m_single = std::make_unique<TF_PesquisaGlobal5>();
    m_report = std::make_unique<TF_PesquisaGlobal5Report>();
}

void TestReportForm::cleanupTestCase()
{
    // The form holds plain pointers to both dialogs, so it is destroyed first, and the fixture
    // with the connection last.
    m_form.reset();
    m_report.reset();
    m_single.reset();
    m_fx.reset();
}

void TestReportForm::init()
{
    // Runs before every data row, so errors of one row are not counted in the next. The handler
    // collects the messages as text, which lets a test check how many errors came up without
    // having a dialog to answer.
    m_errors.clear();
    ExceptionBoundary::setHandler([this](const QString &m) { m_errors << m; });
}

void TestReportForm::cleanup()
{
    // The form goes while the handler is still in place, so an error raised by its destruction is
    // still collected and not sent to the default handling.
    m_form.reset();
    ExceptionBoundary::setHandler({});
    // Checked after every test and row: whatever the test did, cancelled searches, stopped runs
    // and server errors included, the connection must not be left inside an open or failed
    // transaction. The next test uses the same connection.
    QCOMPARE(PQtransactionStatus(m_fx->db().conn()), PQTRANS_IDLE);
}

TF_RConsumoObjetoCusto *TestReportForm::showForm()
{
    // The form receives the dialogs as borrowed pointers; the test class keeps ownership. That is
    // why a search callback can recognise a dialog by comparing its address with m_single or
    // m_report.
    m_form = std::make_unique<TF_RConsumoObjetoCusto>(TF_RConsumoObjetoCusto::SearchDialogs{m_single.get(), m_report.get()});
    m_form->show();
    m_form->activateWindow();
    // QVERIFY leaves by a bare return and so does not fit a function that returns a value. An
    // inactive window therefore gives only a warning here, and the focus checks of the test itself
    // show the consequence.
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qWarning("the form did not become active");
    return m_form.get();
}

// The window again active after a modal one closed, as a window manager does.
void TestReportForm::reactivate()
{
    // A failure here ends only this helper. It is recorded against the running test, but the
    // caller goes on with its next statement.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// --- what the form shows -----------------------------------------------------------

void TestReportForm::formOnShow_data()
{
    QTest::addColumn<QString>("control");   // empty: the form itself
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    const QDate today = QDate::currentDate();
    QTest::newRow("caption") << "" << "windowTitle" << QVariant("Consumo por Objeto de Custo");
    QTest::newRow("component name") << "" << "objectName" << QVariant("F_RConsumoObjetoCusto");
    QTest::newRow("client area") << "" << "size" << QVariant(QSize(525, 515));
    QTest::newRow("first day today") << "cxDateEdit1" << "date" << QVariant(today);
    QTest::newRow("last day today") << "cxDateEdit2" << "date" << QVariant(today);
    QTest::newRow("date format") << "cxDateEdit1" << "displayFormat" << QVariant("dd/MM/yyyy");
    QTest::newRow("all companies") << "lcb_Empresa" << "currentText" << QVariant(" <Todas>");
    QTest::newRow("family all") << "Label8" << "text" << QVariant("<Todos>");
    QTest::newRow("group all") << "Label10" << "text" << QVariant("<Todos>");
    QTest::newRow("material all") << "Label4" << "text" << QVariant("<Todos>");
    QTest::newRow("warehouse all") << "Label6" << "text" << QVariant("<Todos>");
    // "visible" is true only for a widget whose window is on screen, so this row depends on the
    // form having been shown and not merely built.
    QTest::newRow("cost objects all") << "Label11" << "visible" << QVariant(true);
    QTest::newRow("family code") << "NumEdit3" << "text" << QVariant("0");
    QTest::newRow("warehouse code") << "NumEdit2" << "text" << QVariant("0");
    // Checked and yet disabled is the state for an empty cost object list: children are included
    // and there is nothing to switch off. optionInterplay follows the same box once codes are
    // entered.
    QTest::newRow("children checked") << "ckObjetosFilhos" << "checked" << QVariant(true);
    QTest::newRow("children disabled") << "ckObjetosFilhos" << "enabled" << QVariant(false);
    QTest::newRow("summary by family") << "group_opcao_item0" << "checked" << QVariant(true);
    QTest::newRow("second level caption") << "cbFamilia" << "text" << QVariant("E&xibir Objeto de Custo");
    QTest::newRow("second level shown") << "cbFamilia" << "checked" << QVariant(true);
    QTest::newRow("materials shown") << "cbMaterial" << "checked" << QVariant(true);
    QTest::newRow("no details") << "CbDetalhe" << "checked" << QVariant(false);
    QTest::newRow("stock") << "ckEstoque" << "checked" << QVariant(true);
    QTest::newRow("no direct materials") << "ckMateriais" << "checked" << QVariant(false);
    QTest::newRow("no direct services") << "ckServico" << "checked" << QVariant(false);
    QTest::newRow("average cost") << "rgp_Valor_item0" << "checked" << QVariant(true);
    QTest::newRow("print allowed") << "B_Imprime" << "enabled" << QVariant(true);
    QTest::newRow("preview allowed") << "B_Visualiza" << "enabled" << QVariant(true);
}

void TestReportForm::formOnShow()
{
    QFETCH(QString, control);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    QWidget *form = showForm();
    // Every row goes through the Qt property system, so one test covers captions, dates, check
    // states and sizes. The expected QVariant has to hold the type the property returns, for
    // instance a QDate for "date" and a QSize for "size".
    QWidget *w = control.isEmpty() ? form : part(form, control);
    QCOMPARE(w->property(qPrintable(property)), expected);
    QVERIFY(m_errors.isEmpty());
}

void TestReportForm::tabOrder()
{
    QWidget *form = showForm();
    const QStringList expected{"cxDateEdit1", "cxDateEdit2", "NumEdit3", "NumEdit4", "NumEdit1", "NumEdit2",
                               "Memo1", "group_opcao_item0", "cbFamilia", "cbMaterial", "CbDetalhe",
                               "rgp_Valor_item0", "ckEstoque", "ckMateriais", "ckServico"};
    // The walk starts on the company box, which is not in the expected list, so the first Tab has
    // to land on cxDateEdit1.
    part(form, "lcb_Empresa")->setFocus();
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
        // Tab as the form handles it (inside a date edit it steps through the date's parts).
        QTest::keyClick(form, Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        // The focus may sit on an inner part of a control, so the parents are climbed until a
        // listed name turns up. If none does, the topmost widget's name is recorded and the
        // comparison shows at which step the order broke.
        while (f && f->parentWidget() && !expected.contains(f->objectName()))
            f = f->parentWidget();
        seen << (f ? f->objectName() : QString());
    }
    QCOMPARE(seen, expected);   // the disabled "Incluir Objetos Filhos" is passed over
}

// A key as the user presses it: to the window with the focus, through
// shortcuts and key preview, to its focused control.
static void press(QWidget *form, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // windowHandle is null until the window has been created, so the form must have been shown
    // before a key is sent this way.
    QTest::keyClick(form->windowHandle(), key, mods);
}

static QString focusedControl(QWidget *form)
{
    // The climb stops at a direct child of the form or at a widget lying directly inside a
    // QDateEdit; in the second case one more step reaches the date edit. With the caret in the
    // inner line edit of cxDateEdit1 the answer is therefore "cxDateEdit1", whichever part of the
    // date is being edited. No focus at all gives an empty string.
    QWidget *f = QApplication::focusWidget();
    while (f && f->parentWidget() && f->parentWidget() != form && !qobject_cast<QDateEdit *>(f->parentWidget()))
        f = f->parentWidget();
    if (f && f->parentWidget() && qobject_cast<QDateEdit *>(f->parentWidget()))
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

void TestReportForm::dateFieldIsOneStop_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("stops");
    const QStringList forward{"cxDateEdit1", "cxDateEdit2", "NumEdit3"};
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "lcb_Empresa" << forward;
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "lcb_Empresa" << forward;
    // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier set. Key_Tab with
    // Shift would not be the event a keyboard produces.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "NumEdit3"
                               << QStringList{"cxDateEdit2", "cxDateEdit1", "lcb_Empresa"};
}

// "Empresa" to "Família" is three stops, whatever part of a date holds the caret.
void TestReportForm::dateFieldIsOneStop()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, from);
    QFETCH(QStringList, stops);
    QWidget *form = showForm();
    part(form, from)->setFocus();
    QStringList seen;
    // One key press per expected stop. Left to itself a QDateEdit uses Tab to step from day to
    // month to year, and the list would then begin with "cxDateEdit1" more than once instead of
    // going on to "cxDateEdit2".
    for (int i = 0; i < stops.size(); ++i) {
        press(form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        seen << focusedControl(form);
    }
    QCOMPARE(seen, stops);
    QVERIFY(m_errors.isEmpty());
}

void TestReportForm::dateTypedWhole_data()
{
    QTest::addColumn<QString>("entry");   // how the caret gets into the field
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");  // invalid: the text is no date
    const QDate nov30(2026, 11, 30);
    // Five ways into the field, each with and without slashes, make ten rows. The typed text must
    // replace the whole date in each of them, wherever the click put the caret or whichever part
    // was selected.
    for (const char *entry : {"click at the start", "click on the month", "click at the end", "select all", "tab"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, with slashes").arg(entry))) << entry << "30/11/2026" << nov30;
        QTest::newRow(qPrintable(QStringLiteral("%1, digits only").arg(entry))) << entry << "30112026" << nov30;
    }
    QTest::newRow("one-digit day and month") << "click on the month" << "1/3/2026" << QDate(2026, 3, 1);
    // 31 February has the right shape but is no date. The invalid QDate sends the test into its
    // other branch, where the text must stay as typed.
    QTest::newRow("no such day") << "select all" << "31/02/2026" << QDate();
}

void TestReportForm::dateTypedWhole()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QWidget *form = showForm();
    auto *date = part<QDateEdit>(form, "cxDateEdit1");
    auto *text = date->findChild<QLineEdit *>();
    QVERIFY(text);
    // Turns a character position into a click point by measuring the text in front of it. In
    // dd/MM/yyyy, position 0 is the start, 4 lies between the two month digits and 10 is behind
    // the last digit of the year. The width is measured with the field's own font, so the point
    // does not depend on the platform's font.
    const auto at = [&](int character) {
        const QString shown = text->text();
        const int x = text->fontMetrics().horizontalAdvance(shown.left(character));
        return QPoint(text->contentsRect().left() + 2 + x, text->height() / 2);
    };
    if (entry == "tab") {
        part(form, "lcb_Empresa")->setFocus();
        press(form, Qt::Key_Tab);
    } else if (entry == "select all") {
        QTest::mouseClick(text, Qt::LeftButton, {}, at(4));
        press(form, Qt::Key_A, Qt::ControlModifier);
    } else {
        const int character = entry == "click at the start" ? 0 : entry == "click on the month" ? 4 : 10;
        QTest::mouseClick(text, Qt::LeftButton, {}, at(character));
    }
    QCOMPARE(focusedControl(form), QStringLiteral("cxDateEdit1"));
    // The characters go to the window one at a time, so each passes the form's key handling before
    // it reaches the field. toLatin1 is enough because the data holds only digits and slashes.
    for (const QChar c : typed)
        QTest::keyClick(form->windowHandle(), c.toLatin1());
    // A good date is checked before and after leaving the field, since the exit might still
    // reinterpret it. The filter is read as well, because the run takes its period from there and
    // not from the text on screen.
    if (expected.isValid()) {
        QCOMPARE(date->date(), expected);
        QVERIFY(date->hasAcceptableInput());
        press(form, Qt::Key_Tab);
        QCOMPARE(date->date(), expected);
        QCOMPARE(m_form->filter().firstDay, expected);
    } else {
        QCOMPARE(text->text(), typed);
        // An unreadable date has to come out of the filter as invalid, not as the last good one or
        // as today. The run can then stop with the period message, which badDateText checks.
        QVERIFY(!m_form->filter().firstDay.isValid());
        press(form, Qt::Key_Tab);   // leaving does not turn it into another date
        QCOMPARE(text->text(), typed);
        QVERIFY(!m_form->filter().firstDay.isValid());
    }
    QVERIFY(m_errors.isEmpty());
}

// The open list takes Esc: it closes and the form, with what was typed, stays.
void TestReportForm::escapeOnTheCompanyListKeepsTheForm()
{
    QWidget *form = showForm();
    // Gives the form something to lose: had Esc closed or reset it, "Fixadores" would no longer
    // stand beside the family code at the end.
    typeAndLeave(part(form, "NumEdit3"), "1");
    auto *company = part<QComboBox>(form, "lcb_Empresa");
    company->setFocus();
    press(form, Qt::Key_Down, Qt::AltModifier);
    QWidget *list = QApplication::activePopupWidget();
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    // The key goes to the window of the open list, which is a top-level popup of its own. Sent to
    // the form's window, it would not test what the popup does with Esc.
    QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(form->isVisible());
    QCOMPARE(company->currentText(), QStringLiteral(" <Todas>"));
    QCOMPARE(part<QLabel>(form, "Label8")->text(), QStringLiteral("Fixadores"));
    QVERIFY(m_errors.isEmpty());
}

void TestReportForm::ctrlEnterStartsACostObjectLine()
{
    QWidget *form = showForm();
    auto *memo = part<QPlainTextEdit>(form, "Memo1");
    memo->setFocus();
    // Typed through the form's window like the Ctrl+Enter that follows, so digits and line breaks
    // take the same route and arrive in order.
    for (const char c : QByteArray("10"))
        QTest::keyClick(form->windowHandle(), c);
    press(form, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(focusedControl(form), QStringLiteral("Memo1"));
    for (const char c : QByteArray("20"))
        QTest::keyClick(form->windowHandle(), c);
    // The Enter of the numeric keypad has a different key code from Return and carries
    // KeypadModifier. Both must start a new line when pressed with Ctrl, so "20" is followed by
    // this one.
    press(form, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    for (const char c : QByteArray("30"))
        QTest::keyClick(form->windowHandle(), c);
    QCOMPARE(memo->toPlainText(), QStringLiteral("10\n20\n30"));
    press(form, Qt::Key_Return);   // Enter alone still moves on
    QVERIFY(focusedControl(form) != QStringLiteral("Memo1"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("10\n20\n30"));
    QVERIFY(m_errors.isEmpty());
}

namespace {
// Notes the pointer shape when the first window of a kind shows.
class ShownWith : public QObject {
public:
    // Filters on the application object and so sees the events of every widget, including a window
    // that does not exist yet when the filter is set. The class name is kept as a pointer and not
    // copied: the caller's string must live longer than this object.
    explicit ShownWith(const char *className) : m_className(className) { qApp->installEventFilter(this); }
    ~ShownWith() override { qApp->removeEventFilter(this); }
    bool seen = false;
    bool waiting = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first matching window counts; later Show events leave the result alone.
        // inherits compares meta-object names, so a class in a namespace has to be given with it,
        // as in "consumo::TF_Preview". The return value false lets each event go on to its
        // receiver.
        if (!seen && event->type() == QEvent::Show && watched->inherits(m_className)) {
            seen = true;
            waiting = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        }
        return false;
    }

private:
    const char *m_className;
};
} // namespace

void TestReportForm::waitCursorUntilThePreviewShows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("window");
    QTest::newRow("Visualiza") << "B_Visualiza" << QByteArray("consumo::TF_Preview");
    QTest::newRow("Imprime") << "B_Imprime" << QByteArray("QPrintDialog");
}

void TestReportForm::waitCursorUntilThePreviewShows()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, window);
    QWidget *form = showForm();
    part<QDateEdit>(form, "cxDateEdit1")->setDate(ReportFixture::march(1));
    ShownWith shown(window.constData());
    // Starts as true so that the test fails if the modal callback never runs. The pointer has to
    // be a wait cursor at the moment the window shows and be back to normal once the window is up
    // and can be used.
    bool waitingOnceUp = true;
    whenModal([&](QWidget *w) {
        waitingOnceUp = QApplication::overrideCursor() != nullptr;
        w->close();
    });
    click(form, button);
    QVERIFY(shown.seen);
    QVERIFY(shown.waiting);
    QVERIFY(!waitingOnceUp);
    QVERIFY(!QApplication::overrideCursor());

    // A run that stops leaves no wait pointer behind.
    part<QDateEdit>(form, "cxDateEdit1")->setDate(ReportFixture::march(31));
    // First day 31 and last day 1 put the period in the wrong order, so the run ends in a message
    // box before any window opens. That path must take the wait pointer back as well.
    part<QDateEdit>(form, "cxDateEdit2")->setDate(ReportFixture::march(1));
    BoxSeen box;
    answerBox(box);
    click(form, button);
    QVERIFY(!box.text.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

void TestReportForm::optionInterplay()
{
    QWidget *form = showForm();
    auto *second = part<QCheckBox>(form, "cbFamilia");
    auto *materials = part<QCheckBox>(form, "cbMaterial");

    // The summary renames the second-level box and keeps its state.
    click(form, "cbFamilia");
    click(form, "group_opcao_item1");
    QCOMPARE(second->text(), QStringLiteral("E&xibir Familia"));
    QCOMPARE(second->checkState(), Qt::Unchecked);
    click(form, "group_opcao_item0");
    QCOMPARE(second->text(), QStringLiteral("E&xibir Objeto de Custo"));

    // Details grey both level boxes; leaving details checks and enables them.
    click(form, "CbDetalhe");
    QCOMPARE(second->checkState(), Qt::PartiallyChecked);
    QCOMPARE(materials->checkState(), Qt::PartiallyChecked);
    QVERIFY(!second->isEnabled() && !materials->isEnabled());
    // Leaving details does not bring back the earlier choice. The second-level box was unticked at
    // the start of this test and comes back ticked.
    click(form, "CbDetalhe");
    QCOMPARE(second->checkState(), Qt::Checked);
    QCOMPARE(materials->checkState(), Qt::Checked);
    QVERIFY(second->isEnabled() && materials->isEnabled());

    // "Incluir Objetos Filhos" can be switched off only while codes are listed.
    auto *children = part<QCheckBox>(form, "ckObjetosFilhos");
    auto *all = part<QLabel>(form, "Label11");
    typeAndLeave(part(form, "Memo1"), "10");
    QVERIFY(children->isEnabled());
    QVERIFY(all->isHidden());
    // Unticked by hand here so that emptying the list has something to undo. With no codes the box
    // must return to ticked and disabled, the same state formOnShow expects at the start.
    click(form, "ckObjetosFilhos");
    QVERIFY(!children->isChecked());
    typeAndLeave(part(form, "Memo1"), "");
    QVERIFY(children->isChecked());
    QVERIFY(!children->isEnabled());
    QVERIFY(!all->isHidden());

    // Another company puts the warehouse back to all.
    typeAndLeave(part(form, "NumEdit2"), "10");
    QCOMPARE(part<QLabel>(form, "Label6")->text(), QStringLiteral("Central"));
    auto *company = part<QComboBox>(form, "lcb_Empresa");
    company->setFocus();
    // One step down from the first row, " <Todas>", reaches company 1. Warehouse 10 might not
    // belong to the company now chosen, so code and description both go back to all.
    QTest::keyClick(company, Qt::Key_Down);
    QCOMPARE(company->currentText(), QStringLiteral("( 01) Alfa Ltda"));
    QCOMPARE(part<TNumEdit>(form, "NumEdit2")->text(), QStringLiteral("0"));
    QCOMPARE(part<QLabel>(form, "Label6")->text(), QStringLiteral("<Todos>"));
    QCOMPARE(m_form->filter().company, Q_INT64_C(1));
    QVERIFY(m_errors.isEmpty());
}

void TestReportForm::filterThereAndBack_data()
{
    QTest::addColumn<bool>("details");
    QTest::newRow("summary") << false;
    QTest::newRow("details") << true;
}

void TestReportForm::filterThereAndBack()
{
    QFETCH(bool, details);
    showForm();
    // The fields set below differ from what a new form shows: children off, stock off, services
    // on, the other summary and the other value basis. A field that setFilter or filter leaves out
    // would come back with its default and fail the comparison.
    ReportFilter f = ReportFilter::defaults(ReportFixture::march(2), ReportFixture::march(20));
    f.company = 1;
    f.family = {1, "1", "Fixadores"};
    f.group = {11, "11", "Parafusaria"};
    f.material = {100, "100", "Parafuso"};
    f.warehouse = {10, "10", "Central"};
    // includeChildren can be false only because codes are listed. With an empty list the form
    // ticks the box again, and the value would not survive the round trip.
    f.costObjects = "10\n2";
    f.includeChildren = false;
    f.summary = ReportFilter::Summary::CostObject;
    f.showSecondLevel = false;
    f.details = details;
    f.stock = false;
    f.directServices = true;
    f.valueBasis = 1;
    m_form->setFilter(f);
    const ReportFilter back = m_form->filter();
    QCOMPARE(back.company, f.company);
    QCOMPARE(back.firstDay, f.firstDay);
    QCOMPARE(back.lastDay, f.lastDay);
    // The four code fields have the same three parts, so they are compared in pairs through
    // pointers. The description matters as much as the code, since the report prints both.
    for (auto [mine, theirs] : {std::pair{&back.family, &f.family}, std::pair{&back.group, &f.group},
                                std::pair{&back.material, &f.material}, std::pair{&back.warehouse, &f.warehouse}}) {
        QCOMPARE(mine->value, theirs->value);
        QCOMPARE(mine->text, theirs->text);
        QCOMPARE(mine->description, theirs->description);
    }
    QCOMPARE(back.costObjects, f.costObjects);
    QCOMPARE(back.includeChildren, f.includeChildren);
    QCOMPARE(back.summary, f.summary);
    QCOMPARE(back.details, f.details);
    if (!details) {   // with details on, the level boxes are greyed and not read
        QCOMPARE(back.showSecondLevel, f.showSecondLevel);
        QCOMPARE(back.showMaterials, f.showMaterials);
    }
    QCOMPARE(back.stock, f.stock);
    QCOMPARE(back.directMaterials, f.directMaterials);
    QCOMPARE(back.directServices, f.directServices);
    QCOMPARE(back.valueBasis, f.valueBasis);
    // setFilter has to carry the summary's side effect too: with the summary by cost object, the
    // second-level box is captioned for the family, just as after a click on the option.
    QCOMPARE(part<QCheckBox>(m_form.get(), "cbFamilia")->text(), QStringLiteral("E&xibir Familia"));
    QVERIFY(m_errors.isEmpty());
}

// --- code fields -------------------------------------------------------------------

void TestReportForm::codeFieldExits_data()
{
    // The "family" and "before" columns prepare the form: a family to search groups in, and a code
    // already in the field whose description may or may not survive the next one. An empty string
    // skips that step.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("company");   // row of the company box
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("family found") << "NumEdit3" << "Label8" << 0 << "" << "" << "1" << "Fixadores";
    QTest::newRow("family zero") << "NumEdit3" << "Label8" << 0 << "" << "1" << "0" << "<Todos>";
    QTest::newRow("family emptied") << "NumEdit3" << "Label8" << 0 << "" << "1" << "" << "<Todos>";
    // What an unknown code does to the description depends on the field. Family and group keep the
    // one shown before, while material and warehouse clear it, as the rows for 999 and for
    // warehouse 20 in company 1 show.
    QTest::newRow("unknown family keeps the name") << "NumEdit3" << "Label8" << 0 << "" << "1" << "99" << "Fixadores";
    QTest::newRow("group of the family") << "NumEdit4" << "Label10" << 0 << "1" << "" << "11" << "Parafusaria";
    QTest::newRow("group while the family is 0") << "NumEdit4" << "Label10" << 0 << "" << "" << "11" << "<Todos>";
    // Group 11 exists, but under family 1. With family 3 chosen and group 31 in the field, it
    // counts as not found and "Cabos" stays.
    QTest::newRow("group of another family") << "NumEdit4" << "Label10" << 0 << "3" << "31" << "11" << "Cabos";
    QTest::newRow("material found") << "NumEdit1" << "Label4" << 0 << "" << "" << "100" << "Parafuso";
    QTest::newRow("unknown material empties") << "NumEdit1" << "Label4" << 0 << "" << "100" << "999" << "";
    QTest::newRow("warehouse of any company") << "NumEdit2" << "Label6" << 0 << "" << "" << "20" << "Filial";
    QTest::newRow("warehouse of another company") << "NumEdit2" << "Label6" << 1 << "" << "" << "20" << "";
    QTest::newRow("warehouse of the company") << "NumEdit2" << "Label6" << 1 << "" << "" << "10" << "Central";
}

void TestReportForm::codeFieldExits()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(int, company);
    QFETCH(QString, family);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QWidget *form = showForm();
    // The order of the steps matters. Company and family come first because the lookups of
    // warehouse and group are made within them.
    part<QComboBox>(form, "lcb_Empresa")->setCurrentIndex(company);
    if (!family.isEmpty())
        typeAndLeave(part(form, "NumEdit3"), family);
    if (!before.isEmpty())
        typeAndLeave(part(form, field), before);
    typeAndLeave(part(form, field), typed);
    QCOMPARE(part<QLabel>(form, label)->text(), shown);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
}

void TestReportForm::f3Keys_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("dialog");
    // Compared with upper and lower case as they stand, so each name is written the way its own
    // statement writes it.
    QTest::addColumn<QString>("table");   // what the listed statement reads
    QTest::newRow("material") << "NumEdit1" << "consumo::TF_PesquisaGlobal5" << "KARVO_MAT.MATERIAL";
    QTest::newRow("warehouse") << "NumEdit2" << "consumo::TF_PesquisaGlobal5Report" << "KARVO_MAT.ALMOXARIFADO";
    QTest::newRow("family") << "NumEdit3" << "consumo::TF_PesquisaGlobal5" << "karvo_mat.familia";
    QTest::newRow("group") << "NumEdit4" << "consumo::TF_PesquisaGlobal5" << "karvo_mat.grupo";
}

void TestReportForm::f3Keys()
{
    QFETCH(QString, field);
    QFETCH(QString, dialog);
    QFETCH(QString, table);
    QWidget *form = showForm();
    QString opened;
    QString statement;
    // The key press below runs the dialog's event loop and returns only after the dialog is
    // closed. The callback is therefore registered before it, and everything to be examined is
    // copied out while the dialog is open. If another window opened, the statement stays empty and
    // the last check fails.
    whenModal([&](QWidget *w) {
        opened = QString::fromLatin1(w->metaObject()->className());
        if (w == m_single.get())
            statement = m_single->search().lines().join('\n');
        else if (w == m_report.get())
            statement = m_report->search().query().sql();
        static_cast<QDialog *>(w)->reject();
    });
    QWidget *edit = part(form, field);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F3);
    QCOMPARE(opened, dialog);
    QVERIFY2(statement.contains(table), qPrintable(statement));
}

void TestReportForm::f3InTheListDoesNothing()
{
    QWidget *form = showForm();
    auto *memo = part<QPlainTextEdit>(form, "Memo1");
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_F3);   // a search would run its own loop inside this call
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(memo->toPlainText().isEmpty());
}

void TestReportForm::searchButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("company");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("group");
    // The rows are expected in exactly this order, so the sorting of each search is tested along
    // with its filter. Materials, for example, are listed by name and not by code.
    QTest::addColumn<QStringList>("listed");   // the descriptions the dialog lists
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");

    QTest::newRow("family") << "b_pesquisaFamilia" << 0 << "" << ""
        << QStringList{"<Todos>", "Fixadores", "Serviços", "Elétricos"} << "Fixadores" << "NumEdit3" << "1" << "Label8" << "Fixadores";
    QTest::newRow("family back to all") << "b_pesquisaFamilia" << 0 << "2" << ""
        << QStringList{"<Todos>", "Fixadores", "Serviços", "Elétricos"} << "<Todos>" << "NumEdit3" << "0" << "Label8" << "<Todos>";
    QTest::newRow("group of family 1") << "b_pesquisaGrupo" << 0 << "1" << ""
        << QStringList{"<Todos>", "Parafusaria", "Arruelas"} << "Arruelas" << "NumEdit4" << "12" << "Label10" << "Arruelas";
    QTest::newRow("group with family 0") << "b_pesquisaGrupo" << 0 << "" << ""
        << QStringList{"<Todos>"} << "<Todos>" << "NumEdit4" << "0" << "Label10" << "<Todos>";
    QTest::newRow("material of family 3") << "b_pesquisaMaterial" << 0 << "3" << ""
        << QStringList{"Cabo", "Fio"} << "Fio" << "NumEdit1" << "301" << "Label4" << "Fio";
    QTest::newRow("material of a group") << "b_pesquisaMaterial" << 0 << "1" << "12"
        << QStringList{"Arruela"} << "Arruela" << "NumEdit1" << "102" << "Label4" << "Arruela";
    QTest::newRow("every material by name") << "b_pesquisaMaterial" << 0 << "" << ""
        << QStringList{"Arruela", "Cabo", "Fio", "Manutenção", "Parafuso", "Porca"} << "Porca" << "NumEdit1" << "101"
        << "Label4" << "Porca";
    QTest::newRow("warehouse of every company") << "SpeedButton1" << 0 << "" << ""
        << QStringList{"Central", "Filial"} << "Filial" << "NumEdit2" << "20" << "Label6" << "Filial";
    QTest::newRow("warehouse of company 1") << "SpeedButton1" << 1 << "" << ""
        << QStringList{"Central"} << "Central" << "NumEdit2" << "10" << "Label6" << "Central";
}

void TestReportForm::searchButtons()
{
    QFETCH(QString, button);
    QFETCH(int, company);
    QFETCH(QString, family);
    QFETCH(QString, group);
    QFETCH(QStringList, listed);
    QFETCH(QString, choice);
    QFETCH(QString, field);
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QWidget *form = showForm();
    part<QComboBox>(form, "lcb_Empresa")->setCurrentIndex(company);
    if (!family.isEmpty())
        typeAndLeave(part(form, "NumEdit3"), family);
    if (!group.isEmpty())
        typeAndLeave(part(form, "NumEdit4"), group);

    QStringList seen;
    // The two dialogs are built differently: one shows descriptions in column 2 of "cxGrid1", the
    // other in column 1 of "DBGrid1". The list is read before the pick and before B_OK, while it
    // is still on screen.
    whenModal([&](QWidget *d) {
        const bool report = d == m_report.get();
        auto *grid = part<QTableView>(d, report ? "cxGrid1" : "DBGrid1");
        const int descriptions = report ? 2 : 1;
        listAll(d);
        seen = column(grid, descriptions);
        pick(grid, descriptions, choice);
        click(d, "B_OK");
    });
    click(form, button);
    QCOMPARE(seen, listed);
    QCOMPARE(part<TNumEdit>(form, field)->text(), code);
    QCOMPARE(part<QLabel>(form, label)->text(), shown);
    // Asks the form for its own focus widget and not the application. The form remembers this even
    // while its window is not active, which can be so just after a modal dialog has closed.
    QCOMPARE(m_form->focusWidget(), part(form, field));
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
}

void TestReportForm::costObjectSearchAddsALine()
{
    QWidget *form = showForm();
    auto *memo = part<QPlainTextEdit>(form, "Memo1");
    // Starts with one code so that the test shows a search adding to the list and not replacing
    // it. "Depósito" brings 15 and "Escritório" brings 2, each on its own line and in the order
    // chosen, giving 10, 15, 2.
    memo->setPlainText("10");
    for (const QString &choice : {QStringLiteral("Depósito"), QStringLiteral("Escritório")}) {
        whenModal([&](QWidget *d) {
            auto *grid = part<QTableView>(d, "DBGrid1");
            listAll(d);
            pick(grid, 1, choice);
            click(d, "B_OK");
        });
        click(form, "b_ObjetoCusto");
    }
    QCOMPARE(memo->toPlainText(), QStringLiteral("10\n15\n2"));
    QCOMPARE(m_form->focusWidget(), memo);
    // Its exit runs when the focus leaves it.
    QVERIFY(!part(form, "ckObjetosFilhos")->isEnabled());
    // The memo only notices that it loses the focus when its window is active, so the window is
    // activated again before Tab is pressed.
    reactivate();
    QTest::keyClick(memo, Qt::Key_Tab);
    QVERIFY(part(form, "ckObjetosFilhos")->isEnabled());
}

void TestReportForm::searchCancelledChangesNothing()
{
    QWidget *form = showForm();
    typeAndLeave(part(form, "NumEdit3"), "1");
    // Each callback serves one window, so it is registered again for the second search. The family
    // button opens one of the two dialogs and the warehouse button the other, so cancelling is
    // tested in both.
    whenModal([](QWidget *d) { click(d, "B_Cancela"); });
    click(form, "b_pesquisaFamilia");
    whenModal([](QWidget *d) { click(d, "B_Cancela"); });
    click(form, "SpeedButton1");
    QCOMPARE(part<TNumEdit>(form, "NumEdit3")->text(), QStringLiteral("1"));
    QCOMPARE(part<QLabel>(form, "Label8")->text(), QStringLiteral("Fixadores"));
    QCOMPARE(part<TNumEdit>(form, "NumEdit2")->text(), QStringLiteral("0"));
}

// --- the run from the form ---------------------------------------------------------

void TestReportForm::runStops_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("stock");
    QTest::addColumn<QString>("costObjects");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("errorIcon");

    const QDate d10 = ReportFixture::march(10), d11 = ReportFixture::march(11);
    QTest::newRow("period order") << d11 << d10 << true << "" << ReportRun::periodOrderMessage() << false;
    // Of the three sources, only stock is ticked on a new form. Unticking it leaves the run with
    // nothing to report.
    QTest::newRow("no item") << d10 << d11 << false << "" << ReportRun::itemsMessage() << false;
    // 99999 is a well-formed number, so it passes the check of the text and is refused only
    // because no such cost object is registered.
    QTest::newRow("unregistered cost object") << d10 << d11 << true << "10\n99999"
                                              << "Objeto Custo (99999) não cadastrado!" << true;
    // A line that is no whole number: the message names the list, the line and its text.
    const QString bad = QStringLiteral("Objeto de Custo, linha %1 (%2): o código não é um número inteiro.");
    QTest::newRow("letters in a code") << d10 << d11 << true << "10\n12a" << bad.arg(2).arg("12a") << true;
    QTest::newRow("semicolon in a code") << d10 << d11 << true << "10;11" << bad.arg(1).arg("10;11") << true;
    QTest::newRow("blank inside a code") << d10 << d11 << true << "10\n\n1 0" << bad.arg(3).arg("1 0") << true;
    // Unicode classes these characters as digits, so a parser that asks only for digits could read
    // them as 10. The run must refuse them.
    QTest::newRow("full-width digits") << d10 << d11 << true << QString::fromUtf8("１０")
                                       << bad.arg(1).arg(QString::fromUtf8("１０")) << true;
}

void TestReportForm::runStops()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(bool, stock);
    QFETCH(QString, costObjects);
    QFETCH(QString, message);
    QFETCH(bool, errorIcon);
    QWidget *form = showForm();
    part<QDateEdit>(form, "cxDateEdit1")->setDate(first);
    part<QDateEdit>(form, "cxDateEdit2")->setDate(last);
    // The click toggles the box, which is ticked on a new form. The same click further down ticks
    // it again for the second run.
    if (!stock)
        click(form, "ckEstoque");
    part<QPlainTextEdit>(form, "Memo1")->setPlainText(costObjects);

    BoxSeen box;
    answerBox(box);
    click(form, "B_Visualiza");
    QCOMPARE(box.text, message);
    QCOMPARE(box.icon, errorIcon ? QMessageBox::Critical : QMessageBox::Information);
    QVERIFY(m_errors.isEmpty());   // nothing further after the message
    QVERIFY(!m_form->isClickRunning());
    // In this table the error icon goes with faults in the cost object list, and after such a
    // message the focus has to be in that list, ready for the correction.
    if (errorIcon)
        QCOMPARE(m_form->focusWidget(), part(form, "Memo1"));

    // The form is usable for the next run.
    part<QDateEdit>(form, "cxDateEdit1")->setDate(ReportFixture::march(1));
    part<QDateEdit>(form, "cxDateEdit2")->setDate(ReportFixture::march(31));
    if (!stock)
        click(form, "ckEstoque");
    part<QPlainTextEdit>(form, "Memo1")->setPlainText("10");
    bool previewed = false;
    // A second run on the same form, with good input, shows that the stop left nothing behind that
    // would block it or change its result.
    whenModal([&](QWidget *w) {
        previewed = qobject_cast<TF_Preview *>(w) != nullptr;
        w->close();
    });
    click(form, "B_Visualiza");
    QVERIFY(previewed);
    QVERIFY(m_errors.isEmpty());
}

void TestReportForm::outputs_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("printing");
    QTest::newRow("Visualiza button") << "B_Visualiza" << false;
    QTest::newRow("Imprime button") << "B_Imprime" << true;
    QTest::newRow("Visualiza menu item") << "Ctrl+L" << false;
    QTest::newRow("Imprime menu item") << "Ctrl+P" << true;
}

void TestReportForm::outputs()
{
    QFETCH(QString, how);
    QFETCH(bool, printing);
    QWidget *form = showForm();
    part<QDateEdit>(form, "cxDateEdit1")->setDate(ReportFixture::march(1));
    part<QDateEdit>(form, "cxDateEdit2")->setDate(ReportFixture::march(31));

    QString kind;
    bool statementOpen = false;
    whenModal([&](QWidget *w) {
        // Both outputs end in a modal window, so its class tells which one the button or shortcut
        // reached. An unexpected window is noted as "other" and still closed, so the run can
        // return.
        kind = qobject_cast<QPrintDialog *>(w) ? "print" : qobject_cast<TF_Preview *>(w) ? "preview" : "other";
        statementOpen = m_form->run().Q_Relatorio().isOpen();
        w->close();
    });
    // The "how" column holds either a shortcut or the object name of a button; the "Ctrl+" prefix
    // tells them apart.
    if (how.startsWith("Ctrl+"))
        QTest::keySequence(form, QKeySequence(how));
    else
        click(form, how);
    QCOMPARE(kind, QString(printing ? "print" : "preview"));
    if (!printing)
        QVERIFY(statementOpen);
    // The run opens its statement for the output and has to close it once the window is gone,
    // whichever output was used.
    QVERIFY(!m_form->run().Q_Relatorio().isOpen());
    QVERIFY(m_errors.isEmpty());
}

void TestReportForm::previewExportsTheRun()
{
    // The run's own report from the preview to a spreadsheet: its rows, and
    // the filter lines with the period and company the pages print.
    QWidget *form = showForm();
    part<QDateEdit>(form, "cxDateEdit1")->setDate(ReportFixture::march(1));
    part<QDateEdit>(form, "cxDateEdit2")->setDate(ReportFixture::march(31));
    QTemporaryDir dir;
    const QString path = dir.filePath("consumo.xlsx");
    QString proposed;
    int statementRows = -1;
    whenModal([&](QWidget *w) {
        auto *preview = qobject_cast<TF_Preview *>(w);
        if (!preview) {
            w->close();
            return;
        }
        // The event loop is kept running until the preview has finished the report, because an
        // export started earlier would have no complete run to write.
        QTRY_VERIFY(preview->Executed());
        // Read while the preview is up, because the statement is closed again when the run
        // returns.
        statementRows = m_form->run().Q_Relatorio().rowCount();
        // At this point the preview is itself the active modal window, so the wait has to pass
        // over it and take the file dialog that Ctrl+E opens on top. It is registered before the
        // key press, which blocks until that dialog closes.
        whenModalOtherThan(preview, [&](QWidget *d) {
            auto *name = part<QLineEdit>(d, "fileNameEdit");
            proposed = name->text();
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::keyClick(preview->pageField(), Qt::Key_E, Qt::ControlModifier);
        preview->close();
    });
    click(form, "B_Visualiza");
    QVERIFY(m_errors.isEmpty());
    // The proposed name writes the dates with hyphens because a slash cannot be part of a file
    // name. It suggests a PDF; the .xlsx name typed over it is what makes the file a spreadsheet.
    QCOMPARE(proposed, QString("Consumo por Objeto de Custo 01-03-2026 a 31-03-2026.pdf"));
    QVERIFY(statementRows > 0);
    // The sheet has one line more than the statement has rows: a statement of 10 rows needs 11
    // lines. Both numbers come from the same run, so the test does not depend on how many rows the
    // fixture yields.
    QCOMPARE(consumo::test::readXlsxSheet(path, "Consumo").size(), statementRows + 1);
    QStringList lines;
    for (const QStringList &row : consumo::test::readXlsxSheet(path, "Filtro"))
        lines << row.value(0);
    QVERIFY2(lines.contains("Período: 01/03/2026 a 31/03/2026"), qPrintable(lines.join('|')));
    // Trimmed because the entry for all companies, " <Todas>", begins with a blank.
    QVERIFY2(lines.join('|').contains(part<QComboBox>(form, "lcb_Empresa")->currentText().trimmed()),
             qPrintable(lines.join('|')));
}

void TestReportForm::printDialogPrintsToFile()
{
    QWidget *form = showForm();
    part<QDateEdit>(form, "cxDateEdit1")->setDate(ReportFixture::march(1));
    part<QDateEdit>(form, "cxDateEdit2")->setDate(ReportFixture::march(31));
    QTemporaryDir dir;
    const QString path = dir.filePath("impresso.pdf");
    bool toFileOffered = false;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        toFileOffered = dialog->testOption(QAbstractPrintDialog::PrintToFile);
        // As a user: the PDF entry of the printer list, a file name, OK.
        auto *printers = w->findChild<QComboBox *>("printers");
        auto *file = w->findChild<QLineEdit *>("filename");
        // These object names belong to the inside of Qt's own print dialog and may be absent on
        // some platforms, hence the null check. Without them the dialog is accepted as it stands.
        if (printers && file) {
            for (int i = 0; i < printers->count(); ++i)
                if (printers->itemText(i).contains("PDF"))
                    printers->setCurrentIndex(i);
            file->setText(path);
        }
        dialog->accept();
    });
    click(form, "B_Imprime");
    QVERIFY(toFileOffered);
    QVERIFY2(QFile::exists(path), "the print dialog wrote no file");
    // An existing file alone proves little, so the text is read back from the PDF and must hold
    // the title and the first day of the chosen period.
    const QString text = consumo::test::ModelProbe::pdfText(path);
    QVERIFY2(text.contains("Consumo por Objeto de Custo") && text.contains("01/03/2026"), qPrintable(text));
    QVERIFY(m_errors.isEmpty());
}

QString TestReportForm::chosenCaption(const QString &kind)
{
    // Goes through the layout the last run chose, since the labels that show the family and the
    // cost objects are looked up per layout. It makes sense only once a run has started, so the
    // tests call it from inside the modal callback.
    const ReportLayoutLabels &l = ReportLayoutLabels::of(m_form->run().lastChoice().layout);
    return m_form->run().layout(l.layout).labelCaption(kind == "family" ? l.family : l.costObjects);
}

void TestReportForm::menuRunTakesTheFieldBeingEdited()
{
    // The menu item starts the run without taking the focus away: the value
    // typed counts, the description is the one shown before.
    QWidget *form = showForm();
    auto *family = part<TNumEdit>(form, "NumEdit3");
    family->setFocus();
    QTest::keyClicks(family, "1");
    // No family has the code -1, so a callback that never ran cannot be taken for a run over all
    // families, which would bind 0.
    double bound = -1;
    QString caption;
    whenModal([&](QWidget *w) {
        bound = m_form->run().Q_Relatorio().paramByName("CODIGO_FAMILIA").value().toDouble();
        caption = chosenCaption("family");
        w->close();
    });
    QTest::keySequence(form, QKeySequence("Ctrl+L"));
    QCOMPARE(bound, 1.0);
    // Code and description differ on purpose here. The code is read from the box as the run
    // starts, but the exit that would look up "Fixadores" has not taken place, so the description
    // is still that of all families.
    QCOMPARE(caption, QStringLiteral("(1) - <Todos>"));

    // The toolbar takes the focus first, so the exit has run.
    reactivate();
    // The focus is put back into the family box so that the click on the toolbar has a field to
    // leave.
    family->setFocus();
    whenModal([&](QWidget *w) {
        caption = chosenCaption("family");
        w->close();
    });
    click(form, "B_Visualiza");
    QCOMPARE(caption, QStringLiteral("(1) - Fixadores"));
}

void TestReportForm::menuRunRefusesAnUnreadableCode_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    const QString fraction = QStringLiteral("Este campo aceita só números inteiros.");
    const QString tooWide = QStringLiteral("O número passa de 9.007.199.254.740.992, o maior que este campo comporta.");
    QTest::newRow("family, a fraction") << "NumEdit3" << "1,5" << fraction;
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; converted, it
    // would become 9007199254740992. It must be refused rather than turned into another code.
    QTest::newRow("material, past 2^53") << "NumEdit1" << "9007199254740993" << tooWide;
    QTest::newRow("warehouse, past 2^53") << "NumEdit2" << "99999999999999999" << tooWide;
}

void TestReportForm::menuRunRefusesAnUnreadableCode()
{
    // Started from the menu the focus stays in the box, which still holds what
    // it refuses: the run says so instead of reading the box as all.
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    QWidget *form = showForm();
    auto *edit = part<TNumEdit>(form, box.toLatin1().constData());
    edit->setFocus();
    QApplication::clipboard()->setText(pasted);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Makes sure the box really holds the refused text when the run starts. If the paste had been
    // dropped, the box would hold a readable code and the run would have nothing to refuse.
    QCOMPARE(edit->text(), pasted);
    BoxSeen seen;
    answerBox(seen);
    QTest::keySequence(form, QKeySequence("Ctrl+L"));
    QCOMPARE(seen.text, message);
    QVERIFY(m_errors.isEmpty());
    QVERIFY(!m_form->isClickRunning());
    // The cast gives both sides the same type, which QCOMPARE requires. The focus stays in the box
    // at fault.
    QCOMPARE(m_form->focusWidget(), static_cast<QWidget *>(edit));
}

void TestReportForm::badDateText()
{
    QWidget *form = showForm();
    auto *first = part<QDateEdit>(form, "cxDateEdit1");
    first->setFocus();
    // Deleting only the day leaves a text with month and year but no complete date, the state of a
    // field left half edited.
    first->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(first, Qt::Key_Backspace);   // a day that is no longer there
    QVERIFY(!first->hasAcceptableInput());
    BoxSeen box;
    answerBox(box);
    QTest::keySequence(form, QKeySequence("Ctrl+L"));   // the menu leaves the text as typed
    QCOMPARE(box.text, ReportRun::periodMessage());
    QCOMPARE(box.icon, QMessageBox::Information);
}

void TestReportForm::lineThatIsNoNumber()
{
    QWidget *form = showForm();
    part<QDateEdit>(form, "cxDateEdit1")->setDate(ReportFixture::march(1));
    part<QPlainTextEdit>(form, "Memo1")->setPlainText("10\nabc");
    BoxSeen box;
    answerBox(box);
    click(form, "B_Visualiza");
    QCOMPARE(box.text, QStringLiteral("Objeto de Custo, linha 2 (abc): o código não é um número inteiro."));
    QVERIFY(m_errors.isEmpty());
    QVERIFY(!m_form->isClickRunning());
    QCOMPARE(m_fx->stagedCostObjects(), QStringList{"10"});
    part<QPlainTextEdit>(form, "Memo1")->setPlainText("10");
    whenModal([](QWidget *w) { w->close(); });
    click(form, "B_Visualiza");
    QVERIFY(m_errors.isEmpty());
    // Still a single 10 after the good run: what the stopped run left behind is replaced and not
    // added to, which would give 10 twice.
    QCOMPARE(m_fx->stagedCostObjects(), QStringList{"10"});
}

// Codes wider than 32 bits are staged and reported as typed: January 2025
// holds a requisition of cost object 1 and one of 4294967297.
void TestReportForm::wideCostObjectCodes_data()
{
    QTest::addColumn<QString>("costObjects");
    QTest::addColumn<QStringList>("staged");
    QTest::addColumn<QStringList>("reported");
    // Cut to 32 bits, 4294967297 becomes 1, which is the code of another cost object in the same
    // month. A narrow integer anywhere on the way would report "Um" in place of "Acima de 32
    // bits", so the mistake shows in the result.
    QTest::newRow("2^32 + 1") << "4294967297" << QStringList{"4294967297"}
                              << QStringList{"4294967297 - Acima de 32 bits"};
    QTest::newRow("one") << "1" << QStringList{"1"} << QStringList{"1 - Um"};
    QTest::newRow("both") << "1\n4294967297" << QStringList{"1", "4294967297"}
                          << QStringList{"1 - Um", "4294967297 - Acima de 32 bits"};
}

void TestReportForm::wideCostObjectCodes()
{
    QFETCH(QString, costObjects);
    QFETCH(QStringList, staged);
    QFETCH(QStringList, reported);
    QWidget *form = showForm();
    part<QDateEdit>(form, "cxDateEdit1")->setDate(QDate(2025, 1, 1));
    part<QDateEdit>(form, "cxDateEdit2")->setDate(QDate(2025, 1, 31));
    part<QPlainTextEdit>(form, "Memo1")->setPlainText(costObjects);
    QStringList rows;
    whenModal([&](QWidget *w) {
        // Reads the rows from the run's open statement while the preview is up; after the click
        // returns, the statement is closed.
        Query &q = m_form->run().Q_Relatorio();
        for (int row = 0; row < q.rowCount(); ++row)
            rows << q.fieldAt(row, q.fieldIndex("DESC_OBJETO_CUSTO")).asString();
        w->close();
    });
    click(form, "B_Visualiza");
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_fx->stagedCostObjects(), staged);
    // The test is about which cost objects are reported and not about their order, so the texts
    // are sorted before the comparison. As text, "1 - Um" comes before "4294967297 - Acima de 32
    // bits".
    rows.sort();
    QCOMPARE(rows, reported);
}

void TestReportForm::serverErrorInALookup()
{
    QWidget *form = showForm();
    // Renaming the table makes the server itself refuse the lookup. The name is put back before
    // the first check, because a failed check leaves the function at once and the later tests need
    // the table.
    m_fx->db().exec("alter table karvo_mat.familia rename to familia_fora");
    typeAndLeave(part(form, "NumEdit3"), "1");
    m_fx->db().exec("alter table karvo_mat.familia_fora rename to familia");
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(part<TNumEdit>(form, "NumEdit3")->text(), QStringLiteral("1"));   // the field keeps the value
    QCOMPARE(part<QLabel>(form, "Label8")->text(), QStringLiteral("<Todos>"));
    // A lookup that works right after the failed one shows that the error left the connection
    // usable.
    typeAndLeave(part(form, "NumEdit3"), "2");
    QCOMPARE(part<QLabel>(form, "Label8")->text(), QStringLiteral("Serviços"));
}

void TestReportForm::serverErrorWhileTheStatementOpens()
{
    QWidget *form = showForm();
    part<QDateEdit>(form, "cxDateEdit1")->setDate(ReportFixture::march(1));
    m_fx->db().exec("alter table karvo_mat.devolucao rename to devolucao_fora");
    // No modal callback is registered, since the statement fails before a preview can open. The
    // error goes through the exception boundary, whose handler only collects it, so the click
    // returns by itself.
    click(form, "B_Visualiza");
    m_fx->db().exec("alter table karvo_mat.devolucao_fora rename to devolucao");
    QCOMPARE(m_errors.size(), 1);
    // The mark for a running click has to be cleared on the error path as well. The second run
    // below shows that the form accepts another click.
    QVERIFY(!m_form->isClickRunning());
    m_errors.clear();
    bool previewed = false;
    whenModal([&](QWidget *w) {
        previewed = m_form->run().Q_Relatorio().rowCount() > 0;
        w->close();
    });
    click(form, "B_Visualiza");
    QVERIFY(previewed);
    QVERIFY(m_errors.isEmpty());
}

// The error dialog installed as DBSync installs it: a failing run shows the
// server's message there, and the form runs again afterwards.
void TestReportForm::serverErrorReachesTheErrorDialog()
{
    TF_Erro erro;
    // Takes the place of the collecting handler from init, so m_errors stays empty in this test
    // and the error has to be read from the dialog.
    ExceptionBoundary::setHandler([&erro](const QString &m) { erro.Translate(m); });
    QWidget *form = showForm();
    part<QDateEdit>(form, "cxDateEdit1")->setDate(ReportFixture::march(1));
    m_fx->db().exec("alter table karvo_mat.devolucao rename to devolucao_fora");
    QString shown;
    // The error dialog runs modally inside the click, so its text is read and the dialog closed
    // from here. The "Memo1" asked for is the dialog's own and not the cost object list of the
    // form, which has the same name.
    whenModal([&](QWidget *w) {
        if (qobject_cast<TF_Erro *>(w))
            shown = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
        w->close();
    });
    click(form, "B_Visualiza");
    m_fx->db().exec("alter table karvo_mat.devolucao_fora rename to devolucao");
    QVERIFY2(shown.contains(QStringLiteral("devolucao")), qPrintable(shown));
    QVERIFY(!m_form->isClickRunning());
    bool previewed = false;
    whenModal([&](QWidget *w) {
        previewed = qobject_cast<TF_Preview *>(w) && m_form->run().Q_Relatorio().rowCount() > 0;
        w->close();
    });
    click(form, "B_Visualiza");
    QVERIFY(previewed);
}

// --- the module's opener -------------------------------------------------------------

void TestReportForm::moduleOpensModalAndModeless()
{
    ReportModule module;
    module.DBSync(m_fx->db().conn());
    // DBSync installs the module's error dialog as the handler. The collecting handler is set
    // again after it, so an error ends up in m_errors and no dialog waits for an answer.
    ExceptionBoundary::setHandler([this](const QString &m) { m_errors << m; });

    // Modal: shown after the clock check, freed when it closes.
    QPointer<QWidget> modal;
    bool reportShown = false;
    whenModal([&](QWidget *w) {
        modal = w;
        reportShown = qobject_cast<TF_RConsumoObjetoCusto *>(w) != nullptr;
        click(w, "B_Sair");
    });
    // In the modal case the call returns only after the form has closed, and by then the form must
    // already be gone.
    module.Ex_F_RConsumoObjetoCusto(true);
    QVERIFY(reportShown);
    QVERIFY(modal.isNull());

    // Modeless: shown and left open; closing it frees it.
    module.Ex_F_RConsumoObjetoCusto(false);
    // The second call opens another form and does not bring the first to the front, so two are
    // counted below, both on screen and in the module.
    module.Ex_F_RConsumoObjetoCusto(false);
    QList<QPointer<TF_RConsumoObjetoCusto>> forms;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TF_RConsumoObjetoCusto *>(w); f && f->isVisible())
            forms << f;
    QCOMPARE(forms.size(), 2);
    QCOMPARE(module.modelessFormCount(), 2);
    click(forms[0], "B_Sair");
    // The form may be freed only when the event loop runs again, so the check is repeated with
    // events processed in between.
    QTRY_VERIFY(forms[0].isNull());
    QCOMPARE(module.modelessFormCount(), 1);
    // Must free the form still open before it returns, which is why a plain check follows with no
    // waiting. Forms left for later would outlive the module that counts them.
    module.LibExit();
    QVERIFY(forms[1].isNull());
    QVERIFY(m_errors.isEmpty());
}

// Supplies the main function with a QApplication and runs the private slots in the order they are
// declared. The class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestReportForm)
#include "tst_reportform.moc"
