// The base forms driven as a user drives them: Enter, toolbar clicks, menu
// shortcuts, Esc and showing.
#include "controls/TNumEdit.h"
#include "base/ExceptionBoundary.h"
#include "base/ModuleError.h"
#include "base/SilentAbort.h"
#include "forms/ClickGuard.h"
#include "forms/TF_Global_Form5.h"
#include "forms/TF_Print_Form.h"
#include "forms/TF_Single_Form5.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QContextMenuEvent>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <memory>

using namespace consumo;

namespace {

// The controls a concrete form adds below the toolbar, in tab order.
struct Controls {
    // The form owns these controls as its children, so the pointers are plain and are not deleted
    // here. They stay valid as long as the form does.
    TNumEdit *code = nullptr;
    QLineEdit *edit = nullptr;
    QPlainTextEdit *memo = nullptr;
    QTextEdit *rich = nullptr;
    QTableView *grid = nullptr;
    QLineEdit *last = nullptr;
    QStandardItemModel *model = nullptr;

    // The order of creation is the tab order: code, edit, memo, rich, grid, last. The rows of
    // enterKey rely on it, so a control inserted in between changes where Enter leads.
    explicit Controls(QWidget *form)
    {
        code = new TNumEdit(form);
        // The object names are the keys by which control() finds a widget from the names in the
        // test data.
        code->setObjectName("NumEdit1");
        code->setDecimals(0);
        code->setGeometry(8, 44, 80, 21);
        edit = new QLineEdit(form);
        edit->setObjectName("edit");
        edit->setGeometry(96, 44, 80, 21);
        memo = new QPlainTextEdit(form);
        memo->setObjectName("memo");
        memo->setGeometry(8, 70, 80, 40);
        rich = new QTextEdit(form);
        rich->setObjectName("rich");
        rich->setGeometry(96, 70, 80, 40);
        // Three columns give a first, a middle and a last one for moving with Enter, and three
        // rows let a wrong move up or down be noticed.
        model = new QStandardItemModel(3, 3, form);
        grid = new QTableView(form);
        grid->setObjectName("grid");
        grid->setModel(model);
        grid->setGeometry(184, 44, 200, 100);
        last = new QLineEdit(form);
        last->setObjectName("last");
        last->setGeometry(8, 150, 80, 21);
    }
};

// A single-record form with the test controls.
// An application filter installed before a form opens: Qt offers an event to
// the application's filters, latest first, before the receiver's own. Any
// application filter the form added would run before this one; so the keys
// a form's pop-up claims for itself reach this probe still unclaimed.
class ApplicationProbe : public QObject {
public:
    ApplicationProbe() { qApp->installEventFilter(this); }
    ~ApplicationProbe() override { qApp->removeEventFilter(this); }
    int offered = 0;    // Esc offered to a widget of an open pop-up
    int claimed = 0;    // of those, already claimed when this probe saw them

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends ShortcutOverride ahead of a key press to ask whether the receiver wants the key
        // for itself; accepting the event is the claim. The checks for a widget and for a pop-up
        // window leave out the Esc that goes to the form.
        if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && static_cast<QWidget *>(watched)->window()->windowType() == Qt::Popup) {
            ++offered;
            // An event already accepted at this point can only have been claimed by a filter that
            // ran earlier, that is, one installed on the application after this probe.
            claimed += event->isAccepted() ? 1 : 0;
        }
        // The probe only counts: returning true would swallow the key and the pop-up would never
        // see it.
        return false;
    }
};

class SingleForm : public TF_Single_Form5 {
public:
    // The base is complete when the member is built, so the controls can take the form as their
    // parent.
    SingleForm() : controls(this) {}
    Controls controls;
};

// A report filter form as a concrete one is built: its handlers go to the
// base at creation, the menu items are bound by the form itself.
class ReportForm : public TF_Print_Form {
public:
    // The two handlers capture this before the derived part exists. That works because the base
    // gets them at creation but they run only on a click. With bindSair left false the Sair item
    // has no handler, which is the "unbound" case of escape.
    explicit ReportForm(bool bindSair = false)
        : TF_Print_Form(nullptr, [this](QObject *s) { B_VisualizaClick(s); },
                        [this](QObject *s) { B_VisualizaClick(s); }),
          controls(this)
    {
        setObjectName("F_RConsumoObjetoCusto");
        // Both menu items share one handler, so each passes its own action along as the sender,
        // and the log can tell them apart by name.
        connectGuarded(visualizaAction(), &QAction::triggered, this,
                       [this] { Visualiza1Click(visualizaAction()); });
        connectGuarded(imprimeAction(), &QAction::triggered, this,
                       [this] { Visualiza1Click(imprimeAction()); });
        if (bindSair)
            connectGuarded(sairAction(), &QAction::triggered, this,
                           [this] { TF_Print_Form::B_SairClick(sairAction()); });
        // Leaving the code field is logged in the same list as the clicks, which makes the order
        // of exit and action testable.
        connectGuarded(controls.code, &TNumEdit::exited, this, [this] { events << "exit"; });
    }

    void B_VisualizaClick(QObject *sender)
    {
        // Logged before onClick runs, so an action that throws or that triggers another event
        // still appears first in the list.
        events << "click:" + sender->objectName();
        if (onClick)
            onClick(sender);
    }
    void Visualiza1Click(QObject *sender) { events << "menu:" + sender->objectName(); }

    // What the handlers saw, without the code field's exits.
    QStringList actions() const
    {
        // Works on a copy, so events keeps the exits for the tests that compare the full order.
        QStringList out = events;
        out.removeAll("exit");
        return out;
    }

    Controls controls;
    QStringList events;
    // Stands for the work of the action and is replaced by each test as needed; when empty, a
    // click is only logged.
    std::function<void(QObject *)> onClick;
};

// A form that notes every control whose key press its key preview was shown.
template <typename Form>
class PreviewWatch : public Form {
public:
    // The receivers in order of arrival, one entry for each key press the form's filter is shown.
    QList<QObject *> previewed;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Noted before the base decides, so a key the form consumes is recorded as well. Other
        // events pass without an entry.
        if (event->type() == QEvent::KeyPress)
            previewed << watched;
        // The base must still get each event, or Enter would no longer move the focus.
        return Form::eventFilter(watched, event);
    }
};

// One row per base form family that concrete forms derive from.
void familyRows()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("single") << "single";
    QTest::newRow("print") << "print";
}

std::unique_ptr<QDialog> makeForm(const QString &family)
{
    // The caller holds the form as a QDialog. Names other than "single" give a report form, with
    // its Sair item unbound.
    if (family == "single")
        return std::make_unique<SingleForm>();
    return std::make_unique<ReportForm>();
}

bool showAndActivate(QWidget *form)
{
    // Waits until the window is exposed, not until it is active. Tests that depend on shortcuts
    // also wait for qWaitForWindowActive, as those reach just the active window.
    form->show();
    form->activateWindow();
    return QTest::qWaitForWindowExposed(form);
}

// Messages that reach the module's exception handler during a test.
class CapturedMessages {
public:
    CapturedMessages()
    {
        // The handler belongs to the whole module and captures this object, so the destructor
        // takes it out again; left in place, a later message would write to a list that is gone.
        ExceptionBoundary::setHandler([this](const QString &m) { messages << m; });
    }
    ~CapturedMessages() { ExceptionBoundary::setHandler({}); }
    QStringList messages;
};

QWidget *control(const Controls &c, const QString &name)
{
    // Searches the whole window from the grid upwards and gives null for a name no control
    // carries.
    return c.grid->window()->findChild<QWidget *>(name);
}

} // namespace

class TestBaseForms : public QObject {
    Q_OBJECT

private slots:
    void resizing_data();
    void resizing();
    void concreteFormKeepsItsOwnSize();
    void shortcutKeys_data();
    void shortcutKeys();

    void enterKey_data();
    void enterKey();
    void otherKeysPassUntouched();
    void keyPreviewStaysInItsWindow_data();
    void keyPreviewStaysInItsWindow();
    void laterControlsArePreviewed_data();
    void laterControlsArePreviewed();

    void clickGuardAlone();
    void guardedClickRunsHandler_data();
    void guardedClickRunsHandler();
    void exitHandlerRunsBeforeAction();
    void codeFieldOutOfRangeKeepsFocus();
    void secondClickWhileRunningIsIgnored_data();
    void secondClickWhileRunningIsIgnored();
    void failedActionFreesGuard();
    void menuShortcutsBypassGuard_data();
    void menuShortcutsBypassGuard();

    void escape_data();
    void escape();
    void escapeClosesAnOpenPopupFirst_data();
    void escapeClosesAnOpenPopupFirst();
    void sairButtonCloses_data();
    void sairButtonCloses();
    void printPermissionOnShow();
};

void TestBaseForms::resizing_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("sizeable");
    QTest::newRow("global") << "global" << false;
    QTest::newRow("single") << "single" << true;
    QTest::newRow("print") << "print" << false;
}

// A fixed form keeps its size; a sizeable one takes the new size and its tool
// strip follows the width. Either way the strip spans the whole form.
void TestBaseForms::resizing()
{
    QFETCH(QString, family);
    QFETCH(bool, sizeable);

    std::unique_ptr<QDialog> form;
    if (family == "global")
        form = std::make_unique<TF_Global_Form5>();
    else if (family == "single")
        form = std::make_unique<TF_Single_Form5>();
    else
        form = std::make_unique<TF_Print_Form>();
    QVERIFY(showAndActivate(form.get()));
    // Measured after showing, because a form may settle its size only then.
    const QSize shown = form->size();
    // On a fixed form the size limits hold the request back to the old size; on a sizeable one it
    // takes effect exactly, 200 wider and 100 higher.
    form->resize(shown + QSize(200, 100));
    QCOMPARE(form->size(), sizeable ? shown + QSize(200, 100) : shown);
    QCOMPARE(form->findChild<QFrame *>("Panel_ToolBar")->width(), form->width());
    QCOMPARE(form->findChild<QFrame *>("ToolBar1")->width(), form->width());
}

void TestBaseForms::concreteFormKeepsItsOwnSize()
{
    // A concrete form's description sets a larger client area than the base's.
    ReportForm form;
    // The size is set before the form is shown. A fixed form must freeze at this size and not at
    // the one its base was made with, so the maximum size is compared too.
    form.resize(700, 400);
    QVERIFY(showAndActivate(&form));
    QCOMPARE(form.size(), QSize(700, 400));
    QCOMPARE(form.maximumSize(), QSize(700, 400));
    QCOMPARE(form.findChild<QFrame *>("Panel_ToolBar")->width(), 700);
    QCOMPARE(form.toolBar()->width(), 700);
}

void TestBaseForms::shortcutKeys_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("fromMenu");    // the pop-up menu's item, or the button's Alt+letter
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("action");   // empty: the form closes
    QTest::newRow("print: Alt+V") << "print" << false << int(Qt::Key_V) << "click:B_Visualiza";
    QTest::newRow("print: Alt+I") << "print" << false << int(Qt::Key_I) << "click:B_Imprime";
    QTest::newRow("print: Alt+S") << "print" << false << int(Qt::Key_S) << "";
    QTest::newRow("single: Alt+S") << "single" << false << int(Qt::Key_S) << "";
    // Inside an open menu the letter works without Alt. These rows expect the "menu:" entry, which
    // shows that the item ran its own handler and not the button's.
    QTest::newRow("print: menu Visualiza") << "print" << true << int(Qt::Key_V) << "menu:Visualiza1";
    QTest::newRow("print: menu Imprime") << "print" << true << int(Qt::Key_I) << "menu:Imprime1";
    QTest::newRow("single: menu Sair") << "single" << true << int(Qt::Key_S) << "";
}

// The underlined letter of a tool bar button clicks it, through the guard; a
// right click opens the form's pop-up menu, whose items run the menu handlers.
void TestBaseForms::shortcutKeys()
{
    QFETCH(QString, family);
    QFETCH(bool, fromMenu);
    QFETCH(int, key);
    QFETCH(QString, action);

    std::unique_ptr<QDialog> form;
    // Stays null for the single form. That holds because the rows of that family have an empty
    // action, and only the branch for a named action uses it.
    ReportForm *report = nullptr;
    QWidget *field = nullptr;
    QMenu *menu = nullptr;
    if (family == "single") {
        // Kept in its concrete type first, to reach the controls and the menu. Moving it into the
        // QDialog pointer does not move the form itself, so the pointers taken here stay valid.
        auto f = std::make_unique<SingleForm>();
        field = f->controls.edit;
        menu = f->popupMenu();
        form = std::move(f);
    } else {
        auto f = std::make_unique<ReportForm>();
        report = f.get();
        field = f->controls.edit;
        menu = f->popupMenu();
        form = std::move(f);
    }
    QVERIFY(showAndActivate(form.get()));
    // Exposed is not enough for Alt and a letter: Qt matches shortcuts only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    field->setFocus(Qt::OtherFocusReason);
    if (fromMenu) {
        const QPoint at(20, form->height() - 10);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, form->mapToGlobal(at));
        // The event goes directly to the form, so the position only decides where the menu opens.
        // It is low on the form, at the left.
        QApplication::sendEvent(form.get(), &rightClick);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key(key));
        // The menu closes before the outcome is checked, so the check does not meet a form that
        // still has a pop-up open.
        QTRY_VERIFY(!menu->isVisible());
    } else {
        QTest::keyClick(field, Qt::Key(key), Qt::AltModifier);
    }
    if (action.isEmpty()) {
        QTRY_VERIFY(!form->isVisible());
    } else {
        // The list must hold exactly this one entry: a key that both clicked the button and ran
        // the menu item would give two.
        QTRY_COMPARE(report->actions(), QStringList{action});
        QVERIFY(form->isVisible());
    }
}

void TestBaseForms::enterKey_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");           // focused control after Enter
    QTest::addColumn<bool>("newLine");         // the memo got a line break
    QTest::addColumn<int>("column");           // grid: current column before (-1: not a grid)
    QTest::addColumn<int>("nextColumn");

    QTest::newRow("single: code field") << "single" << "NumEdit1" << "edit" << false << -1 << -1;
    QTest::newRow("single: edit") << "single" << "edit" << "memo" << false << -1 << -1;
    // In the single form the memos keep Enter as a line break, so the focus stays. The report form
    // moves on from them instead, and its memo rows expect no break.
    QTest::newRow("single: plain memo") << "single" << "memo" << "memo" << true << -1 << -1;
    QTest::newRow("single: rich memo") << "single" << "rich" << "rich" << true << -1 << -1;
    QTest::newRow("single: grid first column") << "single" << "grid" << "grid" << false << 0 << 1;
    // From the last column Enter wraps to the first of the same row, 2 to 0; it goes neither to
    // the next row nor out of the grid.
    QTest::newRow("single: grid last column") << "single" << "grid" << "grid" << false << 2 << 0;
    QTest::newRow("print: code field") << "print" << "NumEdit1" << "edit" << false << -1 << -1;
    QTest::newRow("print: edit") << "print" << "edit" << "memo" << false << -1 << -1;
    QTest::newRow("print: plain memo") << "print" << "memo" << "rich" << false << -1 << -1;
    QTest::newRow("print: rich memo") << "print" << "rich" << "grid" << false << -1 << -1;
    QTest::newRow("print: grid middle column") << "print" << "grid" << "grid" << false << 1 << 2;
    QTest::newRow("print: grid last column") << "print" << "grid" << "grid" << false << 2 << 0;
}

void TestBaseForms::enterKey()
{
    QFETCH(QString, family);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, newLine);
    QFETCH(int, column);
    QFETCH(int, nextColumn);

    std::unique_ptr<QDialog> form;
    const Controls *c = nullptr;
    if (family == "single") {
        auto f = std::make_unique<SingleForm>();
        c = &f->controls;
        form = std::move(f);
    } else {
        auto f = std::make_unique<ReportForm>();
        c = &f->controls;
        form = std::move(f);
    }
    QVERIFY(showAndActivate(form.get()));
    QWidget *start = control(*c, from);
    start->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);
    // The middle row is used so that a move in either direction would change the row.
    if (column >= 0)
        c->grid->setCurrentIndex(c->model->index(1, column));
    // A view emits activated when Enter is pressed on it, so the signal tells whether the key also
    // reached the grid after the form had seen it.
    QSignalSpy activated(c->grid, &QTableView::activated);

    QTest::keyClick(start, Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget(), control(*c, to));
    // Either memo may have been the start, so a break in one of them counts; for the other
    // controls neither may have received one.
    QCOMPARE(c->memo->toPlainText().contains('\n') || c->rich->toPlainText().contains('\n'), newLine);
    if (column >= 0) {
        QCOMPARE(c->grid->currentIndex().column(), nextColumn);
        QCOMPARE(c->grid->currentIndex().row(), 1);
        QCOMPARE(activated.count(), 1);   // the grid still got the key
    }
}

void TestBaseForms::otherKeysPassUntouched()
{
    ReportForm form;
    QVERIFY(showAndActivate(&form));
    // A plain Enter would leave the memo in this form. With Ctrl held it is not the form's key, so
    // the focus must stay.
    form.controls.memo->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form.controls.memo, "ab");
    QTest::keyClick(form.controls.memo, Qt::Key_Return, Qt::ControlModifier);
    // Only the typed letters are compared, which leaves open what the memo itself makes of
    // Ctrl+Enter.
    QCOMPARE(form.controls.memo->toPlainText().left(2), QString("ab"));
    QCOMPARE(QApplication::focusWidget(), form.controls.memo);
}

void TestBaseForms::keyPreviewStaysInItsWindow_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("owned");   // the other window is the form's child, as its message boxes are
    QTest::newRow("single: owned dialog") << "single" << true;
    QTest::newRow("single: another window") << "single" << false;
    QTest::newRow("print: owned dialog") << "print" << true;
    QTest::newRow("print: another window") << "print" << false;
}

// A key typed in another window reaches that window only: the form previews
// the keys of its own controls, never those of a message box or another form.
void TestBaseForms::keyPreviewStaysInItsWindow()
{
    QFETCH(QString, family);
    QFETCH(bool, owned);

    std::unique_ptr<QDialog> form;
    // Points into the form, as own does, because the watched form is soon held only as a QDialog,
    // which has no such members.
    QList<QObject *> *previewed = nullptr;
    QWidget *own = nullptr;
    if (family == "single") {
        auto f = std::make_unique<PreviewWatch<SingleForm>>();
        previewed = &f->previewed;
        own = f->controls.edit;
        form = std::move(f);
    } else {
        auto f = std::make_unique<PreviewWatch<ReportForm>>();
        previewed = &f->previewed;
        own = f->controls.edit;
        form = std::move(f);
    }
    QVERIFY(showAndActivate(form.get()));

    // Declared after the form, so it is destroyed first. When owned, it then takes itself off the
    // form's list of children and is not deleted a second time.
    QDialog other(owned ? form.get() : nullptr);
    auto *edit = new QLineEdit(&other);
    // Gives the focus somewhere to go: if Enter were treated as the form treats it, the focus
    // would move here from edit.
    auto *next = new QLineEdit(&other);
    next->move(0, 30);
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QVERIFY(showAndActivate(&other));
    QVERIFY(QTest::qWaitForWindowActive(&other));
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_A);

    QCOMPARE(*previewed, QList<QObject *>());
    // The line edit got the Enter itself, once, and the letter after it, so nothing was swallowed
    // on the way.
    QCOMPARE(returned.count(), 1);
    QCOMPARE(edit->text(), QString("a"));
    QCOMPARE(QApplication::focusWidget(), edit);

    // The form's own control still goes through its preview.
    QTest::keyClick(own, Qt::Key_B);
    // Exactly one entry, the form's own control. This shows the preview works at all, without
    // which the empty list above would mean little.
    QCOMPARE(*previewed, QList<QObject *>{own});
}

void TestBaseForms::laterControlsArePreviewed_data() { familyRows(); }

// Controls a concrete form adds after the base was made, inside a panel of
// their own or once the form shows, move on with Enter as the others do.
void TestBaseForms::laterControlsArePreviewed()
{
    QFETCH(QString, family);

    const std::unique_ptr<QDialog> form = makeForm(family);
    auto *panel = new QFrame(form.get());
    panel->setGeometry(8, 176, 90, 25);
    // A child of the panel and not of the form, so watching only the form's direct children would
    // miss it.
    auto *nested = new QLineEdit(panel);
    nested->setGeometry(0, 0, 80, 21);
    QVERIFY(showAndActivate(form.get()));
    auto *added = new QLineEdit(form.get());
    added->setGeometry(104, 176, 80, 21);
    // A child added to a window already on screen stays hidden until shown, and a hidden widget
    // cannot take the focus.
    added->show();
    auto *last = new QLineEdit(form.get());
    last->setGeometry(190, 176, 80, 21);
    last->show();

    // Enter follows the order of creation, from the nested field to added and then to last, across
    // the edge of the panel.
    nested->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), nested);
    QTest::keyClick(nested, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), added);
    QTest::keyClick(added, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), last);
}

void TestBaseForms::clickGuardAlone()
{
    ClickGuard guard;
    int runs = 0;
    bool nestedAborted = false;
    // The inner run is refused with SilentAbort while the outer one is still going, and its
    // function is not called, so runs stays at 1.
    guard.run([&] {
        ++runs;
        QVERIFY(guard.isBusy());
        try {
            guard.run([&] { ++runs; });
        } catch (const SilentAbort &) {
            nestedAborted = true;
        }
    });
    QCOMPARE(runs, 1);
    QVERIFY(nestedAborted);
    // The refused inner call must not have freed or blocked the guard: it is busy until the outer
    // run returns and free afterwards.
    QVERIFY(!guard.isBusy());
    // The error reaches the caller unchanged, and the guard is released on this way out as well;
    // otherwise one failure would block each later click.
    QVERIFY_THROWS_EXCEPTION(ModuleError, guard.run([] { throw ModuleError("falhou"); }));
    QVERIFY(!guard.isBusy());
    guard.run([&] { ++runs; });
    // One run from the first call and one from the last; the refused and the throwing call added
    // none.
    QCOMPARE(runs, 2);
}

void TestBaseForms::guardedClickRunsHandler_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("visualiza") << "B_Visualiza";
    QTest::newRow("imprime") << "B_Imprime";
}

void TestBaseForms::guardedClickRunsHandler()
{
    QFETCH(QString, button);
    ReportForm form;
    QVERIFY(showAndActivate(&form));
    bool busyInside = false;
    // The state has to be read inside the handler, since the guard is free again once mouseClick
    // returns.
    form.onClick = [&](QObject *) { busyInside = form.isClickRunning(); };
    QTest::mouseClick(form.findChild<QToolButton *>(button), Qt::LeftButton);
    QCOMPARE(form.actions(), QStringList({"click:" + button}));
    QVERIFY(busyInside);
    QVERIFY(!form.isClickRunning());
}

void TestBaseForms::exitHandlerRunsBeforeAction()
{
    ReportForm form;
    QVERIFY(showAndActivate(&form));
    form.controls.code->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form.controls.code, "42");
    // Starts as the code field so that the null compared below can only come from the handler
    // having run with no control focused.
    QWidget *focusedDuringAction = form.controls.code;
    form.onClick = [&](QObject *) { focusedDuringAction = QApplication::focusWidget(); };
    QTest::mouseClick(form.visualizaButton(), Qt::LeftButton);
    // The guard takes the focus off the field before the action starts, so the field's exit comes
    // first and the action works with values already taken over.
    QCOMPARE(form.events, QStringList({"exit", "click:B_Visualiza"}));
    QCOMPARE(focusedDuringAction, nullptr);
}

void TestBaseForms::codeFieldOutOfRangeKeepsFocus()
{
    ReportForm form;
    QVERIFY(showAndActivate(&form));
    // 42 lies above the maximum of 10, so the field must report it when the click tries to take
    // its focus away.
    form.controls.code->setMinValue(1);
    form.controls.code->setMaxValue(10);
    QSignalSpy outOfRange(form.controls.code, &TNumEdit::outOfRange);
    form.controls.code->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form.controls.code, "42");
    QTest::mouseClick(form.visualizaButton(), Qt::LeftButton);
    // The field refuses to let go and runs no exit handler; the click goes on.
    QCOMPARE(outOfRange.count(), 1);
    QCOMPARE(form.events, QStringList({"click:B_Visualiza"}));
    QCOMPARE(QApplication::focusWidget(), form.controls.code);
    // The rejected text stays selected, so the next key typed replaces it.
    QCOMPARE(form.controls.code->selectedText(), QString("42"));
}

void TestBaseForms::secondClickWhileRunningIsIgnored_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("visualiza twice") << "B_Visualiza" << "B_Visualiza";
    QTest::newRow("imprime then visualiza") << "B_Imprime" << "B_Visualiza";
    QTest::newRow("visualiza then imprime") << "B_Visualiza" << "B_Imprime";
}

void TestBaseForms::secondClickWhileRunningIsIgnored()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    CapturedMessages captured;
    ReportForm form;
    QVERIFY(showAndActivate(&form));
    auto *secondButton = form.findChild<QToolButton *>(second);
    // Counts the entries into the handler. Should the guard let the second click through, it is
    // logged and returns here, and the test fails on the list instead of nesting clicks without
    // end.
    int depth = 0;
    form.onClick = [&](QObject *) {
        if (++depth > 1)
            return;
        // The running action lets waiting events through, as printing does,
        // and the user clicks again meanwhile.
        QMetaObject::invokeMethod(
            secondButton, [secondButton] { QTest::mouseClick(secondButton, Qt::LeftButton); },
            Qt::QueuedConnection);
        // Delivers the queued click while the first handler is still on the stack, which is what
        // makes it a click during a running action.
        QCoreApplication::processEvents();
    };
    QTest::mouseClick(form.findChild<QToolButton *>(first), Qt::LeftButton);
    QCOMPARE(form.actions(), QStringList({"click:" + first}));
    // The refusal is a SilentAbort, so the user sees no message for the extra click.
    QCOMPARE(captured.messages, QStringList());
    QVERIFY(!form.isClickRunning());

    // Once finished, the next click works normally.
    QTest::mouseClick(secondButton, Qt::LeftButton);
    // By now depth is past 1, so the handler returns right after the click is logged and queues no
    // other.
    QCOMPARE(form.actions(), QStringList({"click:" + first, "click:" + second}));
}

void TestBaseForms::failedActionFreesGuard()
{
    CapturedMessages captured;
    ReportForm form;
    QVERIFY(showAndActivate(&form));
    // The error passes the guard, which is freed, and ends at the exception boundary, which hands
    // its text to the captured messages.
    form.onClick = [&](QObject *) { throw ModuleError(QString::fromUtf8("Falha ao gerar o relatório")); };
    QTest::mouseClick(form.visualizaButton(), Qt::LeftButton);
    QCOMPARE(captured.messages, QStringList({QString::fromUtf8("Falha ao gerar o relatório")}));
    QVERIFY(!form.isClickRunning());

    form.onClick = nullptr;
    QTest::mouseClick(form.imprimeButton(), Qt::LeftButton);
    // The failed click is listed too, because the form logs a click before it runs onClick.
    QCOMPARE(form.actions(), QStringList({"click:B_Visualiza", "click:B_Imprime"}));
    // Still the one message from the failure: the second click, on the other button, ran without
    // an error.
    QCOMPARE(captured.messages.size(), 1);
}

void TestBaseForms::menuShortcutsBypassGuard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("item");
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << "Visualiza1";
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << "Imprime1";
}

void TestBaseForms::menuShortcutsBypassGuard()
{
    QFETCH(int, key);
    QFETCH(QString, item);
    ReportForm form;
    QVERIFY(showAndActivate(&form));
    form.controls.code->setFocus(Qt::OtherFocusReason);

    // Straight to the menu's handler: no guard, the code field keeps the focus.
    QTest::keyClick(form.controls.code, Qt::Key(key), Qt::ControlModifier);
    // Compared with events and not actions(), so that an exit of the code field would show up.
    QCOMPARE(form.events, QStringList({"menu:" + item}));
    QCOMPARE(QApplication::focusWidget(), form.controls.code);

    // Even while a guarded click runs.
    form.events.clear();
    // The key is sent to the form itself, as the guard has taken the focus off the code field by
    // the time the action runs.
    form.onClick = [&](QObject *) { QTest::keyClick(&form, Qt::Key(key), Qt::ControlModifier); };
    QTest::mouseClick(form.visualizaButton(), Qt::LeftButton);
    // The menu entry comes after the click because it is triggered from within that click's
    // handler; the guard being busy does not hold it back.
    QCOMPARE(form.events, QStringList({"exit", "click:B_Visualiza", "menu:" + item}));
}

void TestBaseForms::escape_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("closes");
    QTest::newRow("global") << "global" << false;
    QTest::newRow("single") << "single" << true;
    // Esc works through the Sair item in the report form, so it closes only when that item is both
    // enabled and bound; the next rows vary the binding.
    QTest::newRow("print, Sair1 disabled") << "print disabled" << false;
    QTest::newRow("print, Sair1 unbound") << "print" << false;
    QTest::newRow("print, Sair1 bound to B_SairClick") << "print bound" << true;
}

void TestBaseForms::escape()
{
    QFETCH(QString, family);
    QFETCH(bool, closes);

    std::unique_ptr<QDialog> form;
    QWidget *field = nullptr;
    if (family == "global") {
        form = std::make_unique<TF_Global_Form5>();
        field = new QLineEdit(form.get());
        field->setGeometry(8, 44, 80, 21);
    } else if (family == "single") {
        auto f = std::make_unique<SingleForm>();
        field = f->controls.edit;
        form = std::move(f);
    } else {
        auto f = std::make_unique<ReportForm>(family == "print bound");
        // The item is switched off only for the "print disabled" row. That row's form is also made
        // unbound, since only "print bound" passes true.
        f->sairAction()->setEnabled(family != "print disabled");
        field = f->controls.edit;
        form = std::move(f);
    }
    bool closedByEsc = false;
    bool driven = false;
    // Registered before exec(), which does not return while the dialog is open; the steps run from
    // inside its event loop.
    consumo::test::whenModal([&](QWidget *dialog) {
        // Menu shortcuts reach only the active window: wait until the dialog is.
        driven = QTest::qWaitForWindowActive(dialog);
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_Escape);
        closedByEsc = !dialog->isVisible();
        // The dialog has to be closed in any case, or exec() would never return and the test would
        // hang.
        if (!closedByEsc)
            dialog->close();
    });
    form->exec();
    // Without an active window the Esc could not reach the menu shortcut, and "did not close"
    // would pass for the wrong reason.
    QVERIFY(driven);
    QCOMPARE(closedByEsc, closes);
}

void TestBaseForms::escapeClosesAnOpenPopupFirst_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<bool>("secondEscCloses");
    // Four kinds of pop-up on two families that close on Esc give eight rows; the unbound report
    // form adds one in which the second Esc leaves the window open.
    for (const char *popup : {"list", "calendar", "completer", "menu"}) {
        QTest::newRow(qPrintable(QStringLiteral("single, %1").arg(popup))) << "single" << popup << true;
        QTest::newRow(qPrintable(QStringLiteral("print bound, %1").arg(popup))) << "print bound" << popup << true;
    }
    QTest::newRow("print unbound, list") << "print" << "list" << false;
}

// Esc on an open pop-up closes the pop-up only; the next Esc is the window's.
void TestBaseForms::escapeClosesAnOpenPopupFirst()
{
    QFETCH(QString, family);
    QFETCH(QString, popup);
    QFETCH(bool, secondEscCloses);

    // Made before the form so that an application filter added by the form would be the later one
    // and therefore run ahead of the probe.
    const ApplicationProbe probe;
    std::unique_ptr<QDialog> form;
    QMenu *formMenu = nullptr;
    if (family == "single") {
        auto f = std::make_unique<SingleForm>();
        formMenu = f->popupMenu();
        form = std::move(f);
    } else {
        auto f = std::make_unique<ReportForm>(family == "print bound");
        formMenu = f->popupMenu();
        form = std::move(f);
    }
    auto *list = new QComboBox(form.get());
    list->addItems({"Alfa", "Beta", "Gama"});
    list->setGeometry(8, 180, 120, 21);
    auto *date = new QDateEdit(QDate(2026, 3, 10), form.get());
    date->setCalendarPopup(true);
    date->setGeometry(136, 180, 100, 21);
    auto *typed = new QLineEdit(form.get());
    // Both words begin with "al", so typing these two letters leaves two suggestions and the list
    // opens.
    typed->setCompleter(new QCompleter(QStringList{"alicate", "alfinete"}, typed));
    typed->setGeometry(244, 180, 100, 21);

    QWidget *dialog = form.get();
    QVERIFY(showAndActivate(dialog));
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    if (popup == "list") {
        list->setFocus();
        // Alt+Down is the usual key for opening a combo box's list.
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    } else if (popup == "calendar") {
        // A click on the field's arrow, as a user opens the calendar.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
    } else if (popup == "completer") {
        typed->setFocus();
        QTest::keyClicks(typed, "al");
    } else {
        typed->setFocus();
        // popup() returns at once with the menu open, whereas exec() would block here until it
        // closed.
        formMenu->popup(dialog->mapToGlobal(QPoint(20, 60)));
    }
    QWidget *open = QApplication::activePopupWidget();
    const bool opened = open && QTest::qWaitForWindowExposed(open);
    // The key goes in at the window of the pop-up, so Qt finds the receiving widget and asks for
    // claims as it does with a real key.
    if (open)
        QTest::keyClick(open->windowHandle(), Qt::Key_Escape);
    // The outcomes from here on are first stored and checked only at the end: a failed check
    // returns at once and could leave the pop-up open for the next row.
    const bool popupClosed = !QApplication::activePopupWidget();
    const bool stayedAfterFirst = dialog->isVisible();
    const QString listText = list->currentText();
    // The second Esc makes sense only when the first closed the pop-up and nothing else; otherwise
    // the window may already be hidden.
    if (popupClosed && stayedAfterFirst)
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    const bool closedAfterSecond = !dialog->isVisible();
    QVERIFY(opened);
    QVERIFY(popupClosed);
    QVERIFY(stayedAfterFirst);
    QCOMPARE(listText, QStringLiteral("Alfa"));   // nothing chosen by the Esc
    QCOMPARE(closedAfterSecond, secondEscCloses);
    // The form filters its own pop-ups, never the host's application.
    QVERIFY(probe.offered > 0);
    QCOMPARE(probe.claimed, 0);
}

void TestBaseForms::sairButtonCloses_data() { familyRows(); }

void TestBaseForms::sairButtonCloses()
{
    QFETCH(QString, family);
    const std::unique_ptr<QDialog> form = makeForm(family);
    QVERIFY(showAndActivate(form.get()));
    // Here the click alone must close the form. The report form is made with its Sair item
    // unbound, so the button does not depend on the menu item.
    QTest::mouseClick(form->findChild<QToolButton *>("B_Sair"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
}

void TestBaseForms::printPermissionOnShow()
{
    ReportForm form;
    // Switched off beforehand, so that finding them enabled afterwards can only be the work of
    // showing the form.
    form.visualizaButton()->setEnabled(false);
    form.imprimeButton()->setEnabled(false);
    QVERIFY(showAndActivate(&form));
    QVERIFY(form.visualizaButton()->isEnabled());
    QVERIFY(form.imprimeButton()->isEnabled());
}

// Widgets need a full QApplication, so this test requires a display or a platform plugin that
// stands in for one.
QTEST_MAIN(TestBaseForms)
#include "tst_baseforms.moc"
