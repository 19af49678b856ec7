// The module's windows without a mouse and without a screen: every field
// reached by its Alt key, the keys unique in each window, and every control
// read by a screen reader through Qt's accessibility interfaces (a name, a
// role, the state), on the real server.
#include "ReportFixture.h"

#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "base/MessageBoxes.h"
#include "errors/TF_Erro.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "reports/FilterLookups.h"
#include "reports/TF_RConsumoObjetoCusto.h"
#include "search/TF_PesquisaGlobal.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"
#include "support/AccessCheck.h"
#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

using namespace consumo;
using namespace consumo::test;

namespace {

// Looks a child up by object name at any depth below the parent. A missing name or a wrong type
// ends the whole run through qFatal, so callers use the result without a null check.
template <typename T = QWidget>
T *part(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

QString joined(const QStringList &problems)
{
    return problems.join(QStringLiteral("\n"));
}

// The grid as a screen reader reads it: rows, columns, column titles.
void verifyGridReadsAsTable(QTableView *grid)
{
    // A failed check in here returns from this helper only. The caller goes on with its next
    // statement, though the test is already marked as failed.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(iface);
    QAccessibleTableInterface *table = iface->tableInterface();
    QVERIFY(table);
    // The cells are read from row 0 below, so the search must have found at least one row.
    QVERIFY(grid->model()->rowCount() > 0);
    QCOMPARE(table->rowCount(), grid->model()->rowCount());
    int shown = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        shown += grid->isColumnHidden(c) ? 0 : 1;
    // The accessible table may or may not count hidden columns, so only a lower bound is asked
    // for. With five columns of which two are hidden, shown is 3, and a count of 3 or of 5 passes.
    QVERIFY(table->columnCount() >= shown);
    for (int c = 0; c < table->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        QAccessibleInterface *cell = table->cellAt(0, c);
        QVERIFY2(cell && cell->tableCellInterface(), qPrintable(QString::number(c)));
        const QList<QAccessibleInterface *> headers = cell->tableCellInterface()->columnHeaderCells();
        QVERIFY2(!headers.isEmpty(), qPrintable(QString::number(c)));
        QAccessibleInterface *header = headers.first();
        // The spoken column title must be the model's header text for the same column index, which
        // is why hidden columns are skipped and not renumbered.
        QCOMPARE(header->text(QAccessible::Name), grid->model()->headerData(c, Qt::Horizontal).toString());
    }
}

} // namespace

// Runs the checks against one fixture and one pair of search dialogs kept for the whole suite,
// while the filter form is built anew by each test that shows it. Qt Test calls init() and
// cleanup() around every data row, so errors reported during a row are charged to that row.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void filterFormKeys_data();
    void filterFormKeys();
    void filterFormKeysReachTheirFields();
    void filterFormReadByAScreenReader();
    void costObjectListSaysCtrlEnter();
    void searchDialogs_data();
    void searchDialogs();
    void errorWindows();

private:
    TF_RConsumoObjetoCusto *showForm();

    std::unique_ptr<ReportFixture> m_fx;
    std::unique_ptr<TF_PesquisaGlobal5> m_single;
    std::unique_ptr<TF_PesquisaGlobal5Report> m_report;
    std::unique_ptr<TF_RConsumoObjetoCusto> m_form;
    // Messages from the exception boundary during the current row; cleanup() fails the row if
    // there are any.
    QStringList m_errors;
};

void TestAccessibility::initTestCase()
{
    DisplayCheck::setWindowsOnAnyPlatform(true);
    m_fx = std::make_unique<ReportFixture>(QStringLiteral("accessibility"));
    m_single = std::make_unique<TF_PesquisaGlobal5>();
    m_report = std::make_unique<TF_PesquisaGlobal5Report>();
}

void TestAccessibility::cleanupTestCase()
{
    // The form was given plain pointers to the two dialogs, so it goes before them. The fixture
    // goes last, because its destructor detaches the database connection.
    m_form.reset();
    m_report.reset();
    m_single.reset();
    m_fx.reset();
}

void TestAccessibility::init()
{
    m_errors.clear();
    // The handler captures this object, so cleanup() has to remove it again. Collecting the
    // messages turns an error caught by the boundary into a test failure.
    ExceptionBoundary::setHandler([this](const QString &m) { m_errors << m; });
}

void TestAccessibility::cleanup()
{
    // The form is destroyed while the handler is still installed, so an error raised on its way
    // out is recorded before the list is checked.
    m_form.reset();
    ExceptionBoundary::setHandler({});
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
}

TF_RConsumoObjetoCusto *TestAccessibility::showForm()
{
    m_form = std::make_unique<TF_RConsumoObjetoCusto>(
        TF_RConsumoObjetoCusto::SearchDialogs{m_single.get(), m_report.get()});
    m_form->show();
    m_form->activateWindow();
    // A form that does not become active only gives a warning here; the tests that need the focus
    // then fail on their own checks.
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qWarning("the form did not become active");
    return m_form.get();
}

void TestAccessibility::filterFormKeys_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");   // what a screen reader says for the field
    QTest::newRow("company") << "Label12" << "lcb_Empresa" << "Empresa";
    QTest::newRow("period") << "Label1" << "cxDateEdit1" << "Período: data inicial";
    QTest::newRow("family") << "Label7" << "NumEdit3" << "Família";
    QTest::newRow("group") << "Label9" << "NumEdit4" << "Grupo";
    QTest::newRow("material") << "Label3" << "NumEdit1" << "Material";
    QTest::newRow("warehouse") << "Label5" << "NumEdit2" << "Almoxarifado";
    QTest::newRow("cost objects") << "Label2" << "Memo1" << "Objeto Custo";
}

void TestAccessibility::filterFormKeys()
{
    QFETCH(QString, label);
    QFETCH(QString, field);
    QFETCH(QString, name);
    TF_RConsumoObjetoCusto *form = showForm();
    auto *caption = part<QLabel>(form, qPrintable(label));
    QWidget *target = part(form, qPrintable(field));
    QVERIFY2(caption->text().contains(QLatin1Char('&')), qPrintable(caption->text()));
    // Qt moves the focus from a label's access key to its buddy, so the caption must be tied to
    // exactly this field.
    QCOMPARE(caption->buddy(), target);
    // From another field, Alt with the caption's key puts the focus in the field.
    QWidget *elsewhere = field == QLatin1String("Memo1") ? part(form, "NumEdit3") : part(form, "Memo1");
    // The starting field is never the target: Memo1 serves for all rows but its own, which starts
    // from NumEdit3. Otherwise the focus check could pass without the key doing anything.
    elsewhere->setFocus();
    QTRY_VERIFY(elsewhere->hasFocus());
    // The key is the character after the ampersand: "&Grupo" has it at index 0, so index 1 gives
    // G, sent as Alt+g. The check for an ampersand above matters, since without one indexOf gives
    // -1 and the caption's first letter would be taken.
    const QChar key = caption->text().at(caption->text().indexOf(QLatin1Char('&')) + 1);
    QTest::keyClick(QApplication::focusWidget(), key.toLower().toLatin1(), Qt::AltModifier);
    // The focus may also land on a child inside a composite field. The message allows for no
    // widget having the focus at all.
    QTRY_VERIFY2(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "nenhum"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(target);
    QVERIFY(iface);
    QCOMPARE(spokenName(target), name);
    QVERIFY(iface->state().focused);
}

void TestAccessibility::filterFormKeysReachTheirFields()
{
    TF_RConsumoObjetoCusto *form = showForm();
    QVERIFY2(accessKeyProblems(form).isEmpty(), qPrintable(joined(accessKeyProblems(form))));
    // The tool bar keeps its keys: Visualiza, Imprime, Sair.
    QStringList keys;
    for (const AccessKey &k : accessKeys(form))
        keys << k.key;
    // The first three are the tool bar's keys; the other seven are the initials of the field names
    // listed in filterFormKeys_data().
    for (const char *key : {"V", "I", "S", "E", "P", "F", "G", "M", "A", "O"})
        QVERIFY2(keys.contains(QLatin1String(key)), key);
    part(form, "NumEdit3")->setFocus();
    const QStringList problems = accessKeyReachProblems(form);
    QVERIFY2(problems.isEmpty(), qPrintable(joined(problems)));
    // Both captions of the second-level box keep its key.
    auto *second = part<QAbstractButton>(form, "cbFamilia");
    // The caption has to change with the click, or the second look for key problems would only
    // repeat the first.
    const QString before = second->text();
    part<QAbstractButton>(form, "group_opcao_item1")->click();
    QVERIFY(second->text() != before);
    QVERIFY2(accessKeyProblems(form).isEmpty(), qPrintable(joined(accessKeyProblems(form))));
}

void TestAccessibility::filterFormReadByAScreenReader()
{
    TF_RConsumoObjetoCusto *form = showForm();
    QStringList problems = accessibilityProblems(form);
    QVERIFY2(problems.isEmpty(), qPrintable(joined(problems)));
    // The state follows the form: the disabled box, a details choice.
    auto *children = part<QAbstractButton>(form, "ckObjetosFilhos");
    // The accessible state is asked for again after the click below, so it must follow the live
    // widget: ckObjetosFilhos starts disabled, and choosing CbDetalhe disables cbFamilia.
    QVERIFY(QAccessible::queryAccessibleInterface(children)->state().disabled);
    part<QAbstractButton>(form, "CbDetalhe")->click();
    QVERIFY(QAccessible::queryAccessibleInterface(part(form, "cbFamilia"))->state().disabled);
    problems = accessibilityProblems(form);
    QVERIFY2(problems.isEmpty(), qPrintable(joined(problems)));
    // The search buttons say what they look for.
    QCOMPARE(QAccessible::queryAccessibleInterface(part(form, "SpeedButton1"))->text(QAccessible::Name),
             QStringLiteral("Pesquisar almoxarifado"));
}

void TestAccessibility::costObjectListSaysCtrlEnter()
{
    TF_RConsumoObjetoCusto *form = showForm();
    auto *memo = part<QPlainTextEdit>(form, "Memo1");
    QVERIFY(memo->toolTip().contains(QStringLiteral("Ctrl+Enter")));
    QVERIFY(memo->placeholderText().contains(QStringLiteral("Ctrl+Enter")));
    // ...and does what it says.
    memo->setFocus();
    QTest::keyClicks(memo, "10");
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(memo, "25");
    QCOMPARE(memo->toPlainText(), QStringLiteral("10\n25"));
}

void TestAccessibility::searchDialogs_data()
{
    QTest::addColumn<QString>("dialog");
    // The names only choose a branch in searchDialogs(); the last one is what its final else
    // stands for.
    QTest::newRow("single") << "TF_PesquisaGlobal5";
    QTest::newRow("report") << "TF_PesquisaGlobal5Report";
    QTest::newRow("second") << "TF_PesquisaGlobal2";
    QTest::newRow("first") << "TF_PesquisaGlobal";
}

void TestAccessibility::searchDialogs()
{
    QFETCH(QString, dialog);
    QStringList keyProblems;
    QStringList reach;
    QStringList reading;
    bool seen = false;
    // Open() does not return until the dialog closes, so the checks are registered beforehand and
    // run while it is up. They leave their findings in the locals above, which are judged after
    // Open() returns.
    whenModal([&](QWidget *w) {
        // A failed check returns from the lambda early. The guard still rejects the dialog then,
        // without which Open() would keep waiting and the test would hang. The cast requires the
        // modal window to be a QDialog.
        const auto close = qScopeGuard([w] { static_cast<QDialog *>(w)->reject(); });
        seen = true;
        QTRY_VERIFY(QApplication::activeWindow() == w);
        keyProblems = accessKeyProblems(w);
        reading = accessibilityProblems(w);
        auto *grid = w->findChild<QTableView *>();
        QVERIFY(grid);
        QCOMPARE(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name),
                 QStringLiteral("Registros encontrados"));
        if (auto *columns = w->findChild<QComboBox *>(QStringLiteral("ComboBox1")))
            QCOMPARE(spokenName(columns), QStringLiteral("Coluna"));
        verifyGridReadsAsTable(grid);
        // "Ativos" and "Inativos" search when pressed: a command, like the tool bar's.
        QList<QWidget *> commands;
        // A dialog may lack these boxes; only those found are added, so the list can be empty.
        for (const char *box : {"chkAtivos", "chkInativos"})
            if (QWidget *b = w->findChild<QWidget *>(QString::fromLatin1(box)))
                commands << b;
        reach = accessKeyReachProblems(w, commands);
    });
    if (dialog == QLatin1String("TF_PesquisaGlobal5")) {
        m_single->Open(FilterLookups::familySearch(), 1, 2, 1, pgWordSearch, QString());
    } else if (dialog == QLatin1String("TF_PesquisaGlobal5Report")) {
        m_report->parametrosPesquisa.Sql = FilterLookups::warehouseSearch(0);
        m_report->Open();
    } else if (dialog == QLatin1String("TF_PesquisaGlobal2")) {
        TF_PesquisaGlobal2 second;
        second.Open(FilterLookups::familySearch(), 1, 2, 3, pgWordSearch);
    } else {
        TF_PesquisaGlobal first;
        // The flag goes with the :WordSearch placeholder in the statement below, and both are set
        // before Open() runs the search.
        first.WordSearch = true;
        first.query().setSql(QStringLiteral("select codigo_familia, nome from karvo_mat.familia\n"
                                            "where upper(nome) like :WordSearch\norder by codigo_familia"));
        first.Open();
    }
    // If no dialog came up, the three lists would be empty and pass, so this is checked first.
    QVERIFY(seen);
    QVERIFY2(keyProblems.isEmpty(), qPrintable(joined(keyProblems)));
    QVERIFY2(reading.isEmpty(), qPrintable(joined(reading)));
    QVERIFY2(reach.isEmpty(), qPrintable(joined(reach)));
}

void TestAccessibility::errorWindows()
{
    // Both windows are opened with show(), which returns at once, so the checks run in line
    // without the modal driver. The first is hidden before the second appears.
    TF_Erro erro;
    erro.show();
    QVERIFY(QTest::qWaitForWindowExposed(&erro));
    QVERIFY2(accessKeyProblems(&erro).isEmpty(), qPrintable(joined(accessKeyProblems(&erro))));
    QVERIFY2(accessibilityProblems(&erro).isEmpty(), qPrintable(joined(accessibilityProblems(&erro))));
    erro.hide();

    TF_ProcessarContabilizacaoInconsistencia listing;
    listing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&listing));
    QVERIFY2(accessKeyProblems(&listing).isEmpty(), qPrintable(joined(accessKeyProblems(&listing))));
    QVERIFY2(accessibilityProblems(&listing).isEmpty(), qPrintable(joined(accessibilityProblems(&listing))));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
