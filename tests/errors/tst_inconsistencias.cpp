// The accounting-inconsistency path and its listing against the real server:
// what is recorded, shown and cleared, the grid, and the printed listing.
#include "../engine/ModelProbe.h"

#include "data/Database.h"
#include "base/DatabaseError.h"
#include "engine/Report.h"
#include "base/DisplayCheck.h"
#include "errors/InconsistencyPath.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "support/ModalDriver.h"
#include "support/StderrCapture.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace consumo;
using consumo::test::ModelProbe;
using consumo::test::PgConnPtr;
using consumo::test::TestDatabase;
using consumo::test::whenModal;

namespace {
using Form = TF_ProcessarContabilizacaoInconsistencia;

// Reads the model through index() and data() as a view does, so each cell is its display text.
// Joining the cells with '|' lets an expected grid line be written as one string, and an empty
// cell still keeps its place between two bars.
QStringList gridRows(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

// What the listing showed while it was open.
struct Listing {
    // Stays false unless the modal handler met a Form, which tells "no listing came up" apart from
    // a listing with empty texts.
    bool shown = false;
    QString title;
    QStringList rows;
    QString footer;
    QString empresa;
    QString periodo;
};
} // namespace

// One database and one session serve the whole run, and init() empties the server's list before
// each test function and each data row. A test therefore finds only the rows it records itself,
// and tests that need faults must record or insert them first.
class TestInconsistencias : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void path_data();
    void path();
    void failureWhileReopeningReleasesAndResets();
    void withoutDisplayTheListingGoesToStandardError();
    void gridCutsTheDescription();
    void escapeOnTheOpenMenuClosesTheMenuOnly();
    void footer_data();
    void footer();
    void printedListing();

private:
    QString serverDate() const;
    int listedOnServer() const;

    std::unique_ptr<TestDatabase> m_db;
    PgConnPtr m_session;   // the host's session the module works in
    // Works on the raw connection that m_session keeps, so it has to go before m_session. The
    // declaration order gives the same sequence when the members are destroyed.
    std::unique_ptr<Database> m_alias;
};

void TestInconsistencias::initTestCase()
{
    // The expected texts are Brazilian, "Total:1.234" for example, so the default locale is fixed
    // before a form is made and not left to the machine.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // With this on the listing opens as a window. With it off the path writes to standard error,
    // and the tests that wait for a modal window would never see one.
    DisplayCheck::setWindowsOnAnyPlatform(true);
    m_db = std::make_unique<TestDatabase>(QStringLiteral("inconsistencias"));
    m_db->execFile(QStringLiteral("tests/errors/fixture.sql"));
    m_session = m_db->connect();
    // SET ROLE holds for the rest of the session, so the module's statements and the tests' own
    // checks run with this role's rights. The fixture is loaded before it, through m_db.
    TestDatabase::exec(m_session.get(), QStringLiteral("SET ROLE karvo_user"));
    m_alias = std::make_unique<Database>(QStringLiteral("Data_Base"));
    m_alias->attach(m_session.get());
}

// Releases in reverse order of creation: the alias uses the session, and the session is connected
// to the database that goes last.
void TestInconsistencias::cleanupTestCase()
{
    m_alias.reset();
    m_session = PgConnPtr();
    m_db.reset();
}

void TestInconsistencias::init()
{
    // Company 1 is selected again each time because path() may have left the session on another
    // one.
    TestDatabase::exec(m_session.get(), QStringLiteral("SELECT pkg_karvo.set_empresa(1);"
                                                       "DELETE FROM karvo_fis.inconsistencia_contabilizacao"));
}

// Takes the date from the server in the session's time zone, since the period shown is compared
// with the server's day and not with the test machine's.
QString TestInconsistencias::serverDate() const
{
    return TestDatabase::scalar(m_session.get(), QStringLiteral("SELECT to_char(localtimestamp, 'DD/MM/YYYY')"));
}

// Counts without a company filter, so rows left behind for another company would show up too.
int TestInconsistencias::listedOnServer() const
{
    return TestDatabase::scalar(m_session.get(),
                                QStringLiteral("SELECT count(*) FROM karvo_fis.inconsistencia_contabilizacao"))
        .toInt();
}

void TestInconsistencias::path_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("empresa");

    // The date rises first. Within 02/05/2026, DEV precedes NF although its key 25 is greater than
    // 20, so the kind outranks the key. One document may have two faults, as D-25 does, and each
    // has its own line.
    QTest::newRow("company with faults, by date then kind")
        << "1"
        << QStringList{"1|02/05/2026|25|DEV|D-25|Conta débito não informada.",
                       "1|02/05/2026|25|DEV|D-25|Conta crédito não informada.",
                       "1|02/05/2026|20|NF|124|Valor do lançamento inválido.",
                       "1|03/05/2026|30|REQ|R-30|Conta débito não informada."}
        << "EMPRESA UM LTDA";
    // The empty row list is what makes path() expect no window at all.
    QTest::newRow("company without faults shows nothing") << "3" << QStringList{} << "";
}

// run() holds the test while the listing is open and has released the form when it returns. What
// the window shows is therefore copied out by the modal handler, and the checks come afterwards.
void TestInconsistencias::path()
{
    QFETCH(QString, company);
    QFETCH(QStringList, rows);
    QFETCH(QString, empresa);
    TestDatabase::exec(m_session.get(), QStringLiteral("SELECT pkg_karvo.set_empresa(%1)").arg(company));

    // Shared with the handler by value, so the record stays alive for as long as the handler does,
    // even if this function has already returned.
    auto seen = std::make_shared<Listing>();
    // An empty list shows nothing: a window that comes up is closed and counted.
    std::unique_ptr<consumo::test::ModalSentinel> sentinel;
    if (rows.isEmpty()) {
        sentinel = std::make_unique<consumo::test::ModalSentinel>();
    } else {
        // Has to be armed before run(), which does not come back until the window is closed.
        whenModal([seen](QWidget *w) {
            auto *form = qobject_cast<Form *>(w);
            // Some other window, such as a message box, is closed so that run() can end. The shown
            // flag then stays false and the test fails instead of hanging.
            if (!form) {
                w->close();
                return;
            }
            seen->shown = true;
            seen->title = form->windowTitle();
            seen->rows = gridRows(*form->grid()->model());
            seen->footer = form->footerLabel()->text();
            seen->empresa = form->sEmpresaContabil();
            seen->periodo = form->sPeriodoContabil();
            // Comes last in the handler: the click closes the listing, and everything must have
            // been read by then.
            QTest::mouseClick(form->sairButton(), Qt::LeftButton);
        });
    }
    // A QPointer turns null when its object is destroyed. The factory gives the form away in a
    // unique_ptr, so a null pointer afterwards proves that run() let go of it.
    QPointer<Form> made;
    InconsistencyPath::run([&made] {
        auto form = std::make_unique<Form>();
        made = form.get();
        return form;
    });

    QCOMPARE(seen->shown, !rows.isEmpty());
    if (sentinel)
        QVERIFY(!sentinel->sawWindow());
    QVERIFY(made.isNull());             // released
    QCOMPARE(listedOnServer(), 0);      // and the server's list cleared
    if (rows.isEmpty())
        return;
    QCOMPARE(seen->title, QStringLiteral("Inconsistências Contábeis"));
    QCOMPARE(seen->rows, rows);
    QCOMPARE(seen->footer, QStringLiteral("Total:%1").arg(rows.size()));
    QCOMPARE(seen->empresa, empresa);
    const QString today = serverDate();
    // Both ends of the period are the server's current day. They do not come from the listed rows,
    // which run from 02/05/2026 to 03/05/2026.
    QCOMPARE(seen->periodo, today + " a " + today);
}

void TestInconsistencias::failureWhileReopeningReleasesAndResets()
{
    consumo::test::ModalSentinel sentinel;
    QPointer<Form> made;
    // Starts at -1 so that a factory that was never called is not mistaken for an empty list.
    int recorded = -1;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, InconsistencyPath::run([&] {
        auto form = std::make_unique<Form>();
        made = form.get();
        // Read before the SQL is replaced. The 4 expected below shows that the faults are already
        // recorded and loaded when the factory makes its form.
        recorded = form->model().rowCount();
        // The reopening that follows fails on the server.
        form->Q_Inconsistencia().setSql(QStringLiteral("select * from tabela_que_nao_existe"));
        return form;
    }));
    QCOMPARE(recorded, 4);
    QVERIFY(!sentinel.sawWindow());
    QVERIFY(made.isNull());
    // The list is cleared on the failing way out as well, so the next run does not start with old
    // rows.
    QCOMPARE(listedOnServer(), 0);
}

void TestInconsistencias::withoutDisplayTheListingGoesToStandardError()
{
    DisplayCheck::setWindowsOnAnyPlatform(false);
    // A failed QVERIFY returns from the test at once, so a guard turns the windows back on for the
    // tests that follow.
    const auto windowsBack = qScopeGuard([] { DisplayCheck::setWindowsOnAnyPlatform(true); });
    consumo::test::ModalSentinel sentinel;
    QString written;
    {
        // The capture lives only for the run, and its text is taken before the block ends. The
        // checks come after it.
        consumo::test::StderrCapture capture;
        InconsistencyPath::run();
        written = capture.text();
    }
    QVERIFY(!sentinel.sawWindow());
    // The text starts with the title, then the headings and rows separated by tabs. The first row
    // is the one the grid shows first, with the date lacking a time.
    QVERIFY2(written.startsWith("Inconsistências Contábeis\nEmpresa\tData\tChave\tEspécie\tDocumento\tDescrição\n"
                                "1\t02/05/2026\t25\tDEV\tD-25\tConta débito não informada.\n"),
             qPrintable(written));
    QVERIFY2(written.contains("\nTotal:4\n"), qPrintable(written));
    QCOMPARE(listedOnServer(), 0);
}

void TestInconsistencias::gridCutsTheDescription()
{
    // 311 characters: 'Ç' is number 250 and 'Z' is the first one dropped. In UTF-8 'Ç' takes bytes
    // 250 and 251, so a cut by bytes would split it.
    const QString longText = QString(249, 'a') + QStringLiteral("ÇZ") + QString(60, 'b');
    TestDatabase::exec(m_session.get(),
                       QStringLiteral("INSERT INTO karvo_fis.inconsistencia_contabilizacao "
                                      "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                      "VALUES (1, '2026-05-02 00:00', 7, 'NF', '1', '%1')")
                           .arg(longText));
    // The constructor already loads the list, so the row must be inserted before this line. No
    // run() or exec() is needed to fill the grid.
    Form form;
    const QAbstractItemModel &model = *form.grid()->model();
    QCOMPARE(model.rowCount(), 1);
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c) {
        headers << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    QCOMPARE(headers, (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    // Covers the first five columns. The width of the description column, the sixth, is not
    // checked.
    const QList<int> widths{76, 74, 69, 126, 146};
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(form.grid()->columnWidth(c), widths.at(c));
    // Characters, not bytes: the cut keeps the accented letter whole.
    QCOMPARE(model.index(0, 5).data().toString(), longText.left(250));
    // The dataset still holds all 311 characters, so the cut belongs to the grid's model and the
    // printout can use the full text.
    QCOMPARE(form.Q_Inconsistencia().fieldByName(QStringLiteral("DESCRICAO_ERRO")).asString(), longText);
    QCOMPARE(form.footerLabel()->text(), QStringLiteral("Total:1"));
}

// The listing's menu open: Esc closes the menu; the next Esc closes the listing.
void TestInconsistencias::escapeOnTheOpenMenuClosesTheMenuOnly()
{
    Form form;
    // The handler only notes what it saw. A QVERIFY inside it would return from the lambda alone
    // and leave exec() waiting on an open window.
    bool opened = false, menuClosed = false, stayed = false, closedAfter = false;
    whenModal([&](QWidget *w) {
        (void)QTest::qWaitForWindowActive(w);
        form.grid()->setFocus();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(10, 10), form.mapToGlobal(QPoint(10, 10)));
        // sendEvent() is synchronous, and the next line looks for an open popup. The form must
        // therefore open its menu without blocking until it closes.
        QApplication::sendEvent(&form, &menuKey);
        QWidget *popup = QApplication::activePopupWidget();
        opened = popup == form.popupMenu() && QTest::qWaitForWindowExposed(popup);
        // The key goes to the native window rather than to the menu widget, so Qt's own popup
        // handling decides who receives it.
        if (popup)
            QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
        menuClosed = !QApplication::activePopupWidget();
        stayed = w->isVisible();
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        closedAfter = !w->isVisible();
        // If Esc did not close the listing, this does, so exec() returns and the test reports a
        // failure.
        if (!closedAfter)
            w->close();
    });
    form.exec();
    QVERIFY(opened);
    QVERIFY(menuClosed);
    QVERIFY(stayed);
    QVERIFY(closedAfter);
}

void TestInconsistencias::footer_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "Total:0";
    QTest::newRow("thousands") << 1234 << "Total:1.234";
    QTest::newRow("millions") << 1234567 << "Total:1.234.567";
}

void TestInconsistencias::footer()
{
    QFETCH(int, rows);
    QFETCH(QString, text);
    QCOMPARE(InconsistencyModel::footerText(rows), text);
    // Only the 1234 row goes on to the server. 0 and 1234567 check the formatting alone.
    if (rows != 1234)
        return;
    // The form's footer counts the rows the server lists.
    TestDatabase::exec(m_session.get(),
                       QStringLiteral("INSERT INTO karvo_fis.inconsistencia_contabilizacao "
                                      "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                      "SELECT 1, '2026-05-02', n, 'NF', n::text, 'x' FROM generate_series(1, %1) n")
                           .arg(rows));
    Form form;
    QCOMPARE(form.footerLabel()->text(), text);
}

void TestInconsistencias::printedListing()
{
    // Records the faults directly, without run(), so they stay on the server for the form below to
    // load.
    TestDatabase::exec(m_session.get(), QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
    // Longer than the grid's cut, with an empty line: the printout shows it whole.
    const QString description = QStringLiteral("Conta contábil não encontrada para o lançamento.\n\n")
                                + QStringLiteral("Verifique o plano de contas. ").repeated(9)
                                + QStringLiteral("FIMDADESCRICAO");
    // The text has 325 characters: 48, two line feeds, 9 times 29, and 14. FIMDADESCRICAO starts
    // past the grid's 250, so it reaches the PDF only if the uncut field is printed.
    TestDatabase::exec(m_session.get(),
                       QStringLiteral("INSERT INTO karvo_fis.inconsistencia_contabilizacao "
                                      "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                      "VALUES (1, '2026-05-09', 99, 'NF', '777', '%1')")
                           .arg(description));
    Form form;
    // show() returns at once, unlike exec(), so the test can go on to click the print button
    // itself.
    form.show();

    // The title is right-aligned in its box, which ends 196.85 mm from the margin.
    const PageDocument doc = form.Relatorio().generate();
    const auto title = ModelProbe(doc).withText(QStringLiteral("Relação Inconsistências Contabilização"));
    QCOMPARE(title.size(), 1);
    // 6.35 mm is the margin added to both edges, so the box runs from 106.098 to 203.2 mm. The
    // tolerance of 0.01 mm absorbs rounding.
    QVERIFY(qAbs(title.first().item->rect.left() - (6.35 + 99.748)) < 0.01);
    QVERIFY(qAbs(title.first().item->rect.right() - (6.35 + 196.85)) < 0.01);
    QVERIFY(title.first().item->alignment & Qt::AlignRight);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inconsistencias.pdf"));
    // The output is turned to a PDF file before the click, because accepting the dialog prints
    // with these settings.
    form.printer().setOutputFormat(QPrinter::PdfFormat);
    form.printer().setOutputFileName(path);
    bool sawDialog = false;
    // The click does not return while the print dialog is open, so the handler that accepts it is
    // armed first.
    whenModal(consumo::test::acceptPrintDialog(sawDialog));
    QTest::mouseClick(form.imprimeButton(), Qt::LeftButton);
    QVERIFY(sawDialog);

    const QString text = ModelProbe::pdfText(path);
    const QString today = serverDate();
    // Pieces are looked for anywhere in the text, in no order. The period follows the server's
    // clock, while the issue date follows this machine's. The long description is checked by its
    // first line and its last word.
    const QStringList expected{
        "Relação Inconsistências Contabilização", "Empresa:", "EMPRESA UM LTDA", "Período:",
        today + " a " + today, "Data", "Chave", "Espécie", "Documento", "Descrição",
        "Conta débito não informada.", "Valor do lançamento inválido.", "D-25", "02/05/2026",
        "Conta contábil não encontrada para o lançamento.", "FIMDADESCRICAO",
        "Emissão:", QDate::currentDate().toString("dd/MM/yyyy"), "Pag.:",
    };
    for (const QString &piece : expected)
        QVERIFY2(text.contains(piece), qPrintable(piece + " missing in:\n" + text));
    // The blank after the 1 keeps a page number such as 10 from matching.
    QVERIFY2(text.contains(QRegularExpression("Pag\\.:\\s+1\\s")), qPrintable(text));
    // A form feed closes each page of the extracted text, so one means that the listing fits a
    // single page.
    QCOMPARE(text.count('\f'), 1);
}

// The forms are widgets and need a QApplication, which this macro creates.
QTEST_MAIN(TestInconsistencias)
#include "tst_inconsistencias.moc"
