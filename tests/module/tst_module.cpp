// The module's spine: DBSync's steps, the report opener's clock check, the
// modal and modeless paths and LibExit.
#include "data/TDataModule_Library.h"
#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "errors/TF_Erro.h"
#include "module/ClockCheck.h"
#include "base/ModuleFormats.h"
#include "module/ReportModule.h"
#include "search/TF_PesquisaGlobal.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"
#include "support/ModalDriver.h"
#include "support/StderrCapture.h"
#include "support/TestDatabase.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <libpq-fe.h>

using namespace consumo;
using consumo::test::TestDatabase;

// Takes a ReportModule through its life against a test database: construction does the start-up,
// DBSync takes a libpq connection the test owns and reads the session rows, the opener shows the
// report modally or not, and LibExit tears everything down. The cases share the database in m_db
// but build their own module, and init empties the session table between them. A call that opens a
// modal window blocks, so the callback that answers it is armed with whenModal beforehand. The
// exception handler and the display switch are static state, put back by cleanup or by the case
// that changed them.
class TestModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void clocks_data();
    void clocks();
    void startUpSetsShortDateFormat();
    void longLivedObjectsLiveUntilLibExit();
    void dbSyncLanguage_data();
    void dbSyncLanguage();
    void secondDbSyncFindsNoRows();
    void deadHandleIsReported();
    void modalReportRefusedWhenClocksDisagree();
    void modalReportRefusedWithoutDisplay();
    void modalReportShownWhenClocksAgree();
    void modelessIgnoresClocksAndKeepsForms();
    void libExitNeverClosesTheHostsHandle();
    void qtTextsInTheHostsLanguage_data();
    void qtTextsInTheHostsLanguage();

private:
    void writeRows(const QStringList &nameValues);
    std::unique_ptr<ReportModule> newModule();

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_folder;
    QStringList m_shown;
};

void TestModule::initTestCase()
{
    // On the offscreen platform the display check would refuse the modal report. This lets windows
    // open there, for the whenModal callbacks to answer.
    DisplayCheck::setWindowsOnAnyPlatform(true);
    m_db = std::make_unique<TestDatabase>(QStringLiteral("module"));
}
void TestModule::cleanupTestCase() { m_db.reset(); }
void TestModule::init()
{
    m_shown.clear();
    m_db->exec(QStringLiteral("delete from karvo.karvo_session"));
}
// DBSync installs the handler as static state, so it could outlast the module. Clearing it here
// also covers a case whose failed check returned before LibExit.
void TestModule::cleanup() { ExceptionBoundary::setHandler({}); }

void TestModule::writeRows(const QStringList &nameValues)
{
    // An entry is split at its first '=' and numbered from 1 in list order: "DEFAULT COMPANY=3" in
    // first place becomes name '*BDE*DEFAULT COMPANY', c_value '3' and n_value 1.
    int n = 1;
    for (const QString &nv : nameValues) {
        const qsizetype eq = nv.indexOf(QLatin1Char('='));
        m_db->exec(QStringLiteral("insert into karvo.karvo_session (name, c_value, n_value) values ('*BDE*%1', '%2', %3)")
                       .arg(nv.left(eq), nv.mid(eq + 1)).arg(n++));
    }
}

std::unique_ptr<ReportModule> TestModule::newModule()
{
    // Construction already does the start-up work, such as the date format and the long-lived
    // dialogs. No connection is involved until the case calls DBSync.
    auto m = std::make_unique<ReportModule>(m_folder.path());
    return m;
}

void TestModule::clocks_data()
{
    QTest::addColumn<int>("offsetSecs");
    QTest::addColumn<bool>("agree");
    QTest::newRow("same") << 0 << true;
    // The limit is inclusive both ways: 10800 seconds of difference still agree, 10801 do not.
    QTest::newRow("exactly 3 h ahead") << 3 * 3600 << true;
    QTest::newRow("exactly 3 h behind") << -3 * 3600 << true;
    QTest::newRow("3 h 1 s ahead") << 3 * 3600 + 1 << false;
    QTest::newRow("3 h 1 s behind") << -3 * 3600 - 1 << false;
}

void TestModule::clocks()
{
    QFETCH(int, offsetSecs);
    QFETCH(bool, agree);
    const QDateTime server(QDate(2026, 12, 15), QTime(10, 0, 0));
    QCOMPARE(clocksAgree(server, server.addSecs(offsetSecs)), agree);
}

void TestModule::startUpSetsShortDateFormat()
{
    // Whatever the format was before, start-up makes it day, month, year.
    setShortDateFormat(QStringLiteral("yyyy-MM-dd"));
    auto m = newModule();
    QCOMPARE(shortDateFormat(), QStringLiteral("dd/MM/yyyy"));
    // The fifth of January shows both the order and the padding; with the month first it would
    // read 01/05/2026.
    QCOMPARE(formatShortDate(QDate(2026, 1, 5)), QStringLiteral("05/01/2026"));
}

void TestModule::longLivedObjectsLiveUntilLibExit()
{
    auto m = newModule();
    QVERIFY(m->F_PesquisaGlobal() && m->F_PesquisaGlobal2() && m->F_PesquisaGlobal5()
            && m->F_PesquisaGlobal5Report() && m->F_Erro() && m->dataModule());
    // The order LibExit frees them in, and whether the data module was still there.
    QStringList freed;
    // The slot runs while the dialog is being destroyed, so it uses a copied name and not the
    // dialog. It asks the module, still alive during LibExit, whether the data module is already
    // gone.
    const auto track = [&](QObject *dialog, const QString &name) {
        connect(dialog, &QObject::destroyed, [&freed, name, mod = m.get()] {
            freed << name + (mod->dataModule() ? QString() : QStringLiteral(", data module gone"));
        });
    };
    track(m->F_PesquisaGlobal(), "PesquisaGlobal");
    track(m->F_PesquisaGlobal2(), "PesquisaGlobal2");
    track(m->F_PesquisaGlobal5(), "PesquisaGlobal5");
    track(m->F_PesquisaGlobal5Report(), "PesquisaGlobal5Report");
    track(m->F_Erro(), "Erro");
    m->DBSync(m_db->conn());
    m->LibExit();
    // The suffix on the last entry alone places the data module's end between Erro and
    // PesquisaGlobal5Report: four dialogs go while it still exists, one after it.
    QCOMPARE(freed, (QStringList{"PesquisaGlobal", "PesquisaGlobal2", "PesquisaGlobal5", "Erro",
                                 "PesquisaGlobal5Report, data module gone"}));
    QVERIFY(!m->dataModule());
    QVERIFY(!m->F_Erro());
    // The handler shows the error dialog, which LibExit has just freed, so it must be gone too.
    QVERIFY(!ExceptionBoundary::hasHandler());
}

void TestModule::dbSyncLanguage_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("spanish") << QStringList{"LANGUAGE=2"} << 2 << "Spanish";
    // LANGUAGE is found by its name and not by its place in the list.
    QTest::newRow("english, other rows first") << QStringList{"DEFAULT COMPANY=3", "LANGUAGE=3"} << 3 << "English";
    QTest::newRow("missing") << QStringList{"DEFAULT COMPANY=3"} << 1 << "Portuguese";
    QTest::newRow("empty") << QStringList{"LANGUAGE="} << 1 << "Portuguese";
    QTest::newRow("not an integer") << QStringList{"LANGUAGE=abc"} << 1 << "Portuguese";
    QTest::newRow("zero") << QStringList{"LANGUAGE=0"} << 1 << "Portuguese";
    QTest::newRow("negative") << QStringList{"LANGUAGE=-2"} << 1 << "Portuguese";
    // A number above 3 is kept as the active language but has no name of its own, so 5 goes with
    // the name Portuguese.
    QTest::newRow("above 3 keeps the name") << QStringList{"LANGUAGE=5"} << 5 << "Portuguese";
}

void TestModule::dbSyncLanguage()
{
    QFETCH(QStringList, rows);
    QFETCH(int, language);
    QFETCH(QString, name);
    writeRows(rows);
    // The rows have to be in the table before DBSync, which reads them during the call.
    auto m = newModule();
    m->DBSync(m_db->conn());
    LanguageDispatcher &d = m->dataModule()->siLangDispatcher_Main();
    QCOMPARE(d.activeLanguage(), language);
    QCOMPARE(d.language(), name);
    // The parameter list is exactly the rows; the design-time list is gone.
    Database &db = m->dataModule()->Database1();
    QCOMPARE(db.params(), rows);
    QVERIFY(db.isAttached());
    QVERIFY(ExceptionBoundary::hasHandler());
    // DBSync uses the rows up: once read, they are deleted from the session table.
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from karvo.karvo_session")), QStringLiteral("0"));
}

void TestModule::secondDbSyncFindsNoRows()
{
    writeRows({QStringLiteral("LANGUAGE=3"), QStringLiteral("USER NAME=erp")});
    auto m = newModule();
    m->DBSync(m_db->conn());
    QCOMPARE(m->dataModule()->siLangDispatcher_Main().activeLanguage(), 3);
    // The first call deleted the rows, so this one replaces the parameters with an empty list. The
    // language falls back to 1 instead of staying at 3.
    m->DBSync(m_db->conn());
    QVERIFY(m->dataModule()->Database1().params().isEmpty());
    QCOMPARE(m->dataModule()->siLangDispatcher_Main().activeLanguage(), 1);
}

void TestModule::deadHandleIsReported()
{
    // A connection of its own, because ending m_db's would break the cases that follow.
    auto dead = m_db->connect();
    // The server ends the session from the other connection. The client side learns of it when it
    // next uses the dead one, which here happens inside DBSync.
    TestDatabase::exec(m_db->conn(), QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(dead.get())));
    auto m = newModule();
    // As the exported entry point runs it: behind the boundary, with the
    // handler that DBSync installs in its second step: the error dialog. The
    // translation query cannot run on a dead connection, so the dialog shows
    // the message as it is.
    QString shown;
    test::whenModal([&](QWidget *w) {
        if (auto *erro = qobject_cast<TF_Erro *>(w))
            shown = erro->memo()->toPlainText();
        w->close();
    });
    const bool ok = ExceptionBoundary::run([&] {
        m->DBSync(dead.get());
    });
    QVERIFY(!ok);
    // The text may come from the server's termination message or from libpq's report of the lost
    // connection, so either word is accepted.
    QVERIFY2(shown.contains(QStringLiteral("terminat")) || shown.contains(QStringLiteral("connection")),
             qPrintable(shown));
    QVERIFY(ExceptionBoundary::hasHandler());
    // Outside the boundary nothing catches the exception, so a null handle shows up as a throw.
    QVERIFY_THROWS_EXCEPTION(std::exception, m->DBSync(nullptr));
}

void TestModule::modalReportRefusedWhenClocksDisagree()
{
    auto m = newModule();
    m->DBSync(m_db->conn());
    const QDateTime server = QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0));
    m->setServerClock([server] { return server; });
    // One second past the limit, 10801 against 10800, is enough to refuse the report.
    m->setLocalClock([server] { return server.addSecs(3 * 3600 + 1); });
    QPointer<QDialog> form = new QDialog;
    bool shown = false;
    // A form opened modally must be closed before the call can return, and closing emits finished,
    // so the flag would reveal a form that had been opened.
    connect(form.data(), &QDialog::finished, [&] { shown = true; });
    m->setReportFormFactory([&] { return form.data(); });
    QString warning;
    test::whenModal([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            warning = box->text();
            QCOMPARE(box->icon(), QMessageBox::Warning);
        }
        w->close();
    });
    m->Ex_F_RConsumoObjetoCusto(true);
    QCOMPARE(warning, ReportModule::clockWarning());
    QVERIFY(!shown);
    // The module owns what the factory returns, even when it refuses to show it.
    QVERIFY(form.isNull());   // freed
}

void TestModule::modalReportRefusedWithoutDisplay()
{
    auto m = newModule();
    m->DBSync(m_db->conn());
    QPointer<QDialog> form = new QDialog;
    m->setReportFormFactory([&] { return form.data(); });
    DisplayCheck::setWindowsOnAnyPlatform(false);   // offscreen: no window can be answered
    test::StderrCapture err;
    m->Ex_F_RConsumoObjetoCusto(true);               // returns instead of waiting forever
    // Switched back before the checks, because a failed check leaves the case at once and later
    // cases need their windows.
    DisplayCheck::setWindowsOnAnyPlatform(true);
    QVERIFY2(err.text().contains(ReportModule::noDisplayMessage()), qPrintable(err.text()));
    QVERIFY(form.isNull());   // freed
}

// The local clock is set 10798 seconds behind, two inside the limit of 10800. The two clocks are
// read at slightly different moments, and that gap must not push the difference over the limit.
void TestModule::modalReportShownWhenClocksAgree()
{
    auto m = newModule();
    m->DBSync(m_db->conn());
    // The server's own clock against a local clock exactly 3 hours behind it.
    m->setLocalClock([] { return QDateTime::currentDateTime().addSecs(-3 * 3600 + 2); });
    QPointer<QDialog> form = new QDialog;
    m->setReportFormFactory([&] { return form.data(); });
    bool wasModal = false;
    test::whenModal([&](QWidget *w) {
        // The first modal window has to be the form itself; a clock warning ahead of it would fail
        // here.
        wasModal = (w == form.data());
        form->reject();
    });
    m->Ex_F_RConsumoObjetoCusto(true);
    QVERIFY(wasModal);
    QVERIFY(form.isNull());   // freed when it closed
}

void TestModule::modelessIgnoresClocksAndKeepsForms()
{
    auto m = newModule();
    m->DBSync(m_db->conn());
    // Three days apart would refuse the modal report, so two visible forms show that the clock
    // check is skipped.
    m->setLocalClock([] { return QDateTime::currentDateTime().addDays(3); });
    QList<QPointer<QDialog>> forms;
    m->setReportFormFactory([&] {
        forms << new QDialog;
        return forms.last().data();
    });
    m->Ex_F_RConsumoObjetoCusto(false);
    m->Ex_F_RConsumoObjetoCusto(false);
    QCOMPARE(forms.size(), 2);
    QVERIFY(forms[0]->isVisible() && forms[1]->isVisible());
    QVERIFY(forms[0] != forms[1]);
    QCOMPARE(m->modelessFormCount(), 2);
    // Modeless forms stay open after the opener returns, and LibExit is what frees them.
    m->LibExit();
    QVERIFY(forms[0].isNull() && forms[1].isNull());
}

void TestModule::libExitNeverClosesTheHostsHandle()
{
    {
        auto m = newModule();
        m->DBSync(m_db->conn());
        m->LibExit();
        QVERIFY(m->dataModule() == nullptr);
    }
    QCOMPARE(PQstatus(m_db->conn()), CONNECTION_OK);
    // PQstatus reports the client's view alone; a query that answers shows that the session still
    // works on the server.
    QCOMPARE(m_db->scalar(QStringLiteral("select 1")), QStringLiteral("1"));
}

void TestModule::qtTextsInTheHostsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("ini");   // the translation file beside the host's program, if any
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("apply");
    QTest::newRow("Brazilian host") << "pt_BR" << QString() << "Cancelar" << "Aplicar";
    // The file's Portuguese section replaces "Cancelar" with "Desistir". Apply is not in the file,
    // so it keeps "Aplicar" from the texts underneath.
    QTest::newRow("the file has the last word")
        << "pt_BR" << "[Inglês]\nCancel=Cancel\n[Português]\nCancel=Desistir\n" << "Desistir" << "Aplicar";
    QTest::newRow("English host") << "en_US" << QString() << "Cancel" << "Apply";
}

// Qt's own texts (a button box here) in the host's language while the module
// is loaded, the translation file beside the host's program over them; back
// to the built-in texts after LibExit.
void TestModule::qtTextsInTheHostsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, ini);
    QFETCH(QString, cancel);
    QFETCH(QString, apply);
    const QLocale before;
    // The default locale must be set before the module is built, since the texts are already
    // expected in that language right after construction.
    QLocale::setDefault(QLocale(language));
    QTemporaryDir folder;
    if (!ini.isEmpty()) {
        QFile f(QDir(folder.path()).filePath(QStringLiteral("traducaodevexpress.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
    }
    // Builds a new button box on each call, so the texts are looked up again and not left over
    // from an earlier box.
    const auto texts = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
        return QStringList{box.button(QDialogButtonBox::Cancel)->text(), box.button(QDialogButtonBox::Apply)->text()};
    };
    auto m = std::make_unique<ReportModule>(folder.path());
    const QStringList loaded = texts();
    m->LibExit();
    // Read while the module object still exists, which shows that LibExit, not the destructor,
    // removes the translations.
    const QStringList after = texts();
    m.reset();
    QLocale::setDefault(before);
    QCOMPARE(loaded, (QStringList{cancel, apply}));
    QCOMPARE(after, (QStringList{"Cancel", "Apply"}));
}

QTEST_MAIN(TestModule)
#include "tst_module.moc"
