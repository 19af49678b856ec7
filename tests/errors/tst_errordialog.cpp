// The error dialog installed by DBSync, against the real server: what it shows
// for each kind of message, the technical text it copies, how it closes, and
// what happens where no window can be shown.
#include "base/DatabaseError.h"
#include "data/Query.h"
#include "data/TDataModule_Library.h"
#include "base/DisplayCheck.h"
#include "errors/ErrorTranslation.h"
#include "base/ExceptionBoundary.h"
#include "errors/TF_Erro.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "forms/TF_Print_Form.h"
#include "module/ReportModule.h"
#include "support/ModalDriver.h"
#include "support/StderrCapture.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <libpq-fe.h>

using namespace consumo;
using consumo::test::PgConnPtr;
using consumo::test::TestDatabase;
using consumo::test::whenModal;

namespace {
// A report form of the test's own whose preview action fails on the server.
class FailingReportForm : public TF_Print_Form {
public:
    FailingReportForm()
        : TF_Print_Form(nullptr, [this](QObject *) {
              // The count goes up before the throw, so a run that fails is still counted. The
              // callback captures this while the base class is being built and runs is not yet
              // initialised, so it must not be called before construction ends.
              ++runs;
              throw DatabaseError(QStringLiteral("ERROR:  division by zero"), QStringLiteral("22012"));
          })
    {
    }
    int runs = 0;
};

// What a user saw in the window that came up, and how it was closed.
struct Seen {
    QString window;    // "erro", "listagem" or the class of anything else
    // Filled only when the window is a TF_Erro. For any other window memo and technical stay
    // empty, which is why the "listagem" row of messages_data expects two empty strings.
    QString memo;
    QString technical;
};

// Arms the handler and returns at once, so it must be called before the action that opens the
// window: that action blocks in the modal loop until the handler has closed it. The result is
// shared between caller and handler, so it stays valid whichever lets go first.
std::shared_ptr<Seen> closeWhatShows()
{
    auto seen = std::make_shared<Seen>();
    whenModal([seen](QWidget *w) {
        if (auto *erro = qobject_cast<TF_Erro *>(w)) {
            seen->window = QStringLiteral("erro");
            seen->memo = erro->memo()->toPlainText();
            seen->technical = erro->sMensagemTecnica();
            // The texts are read before the click, while the dialog still shows this message.
            erro->okButton()->click();
        } else if (auto *listing = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w)) {
            seen->window = QStringLiteral("listagem");
            listing->sairButton()->click();
        } else {
            // An unexpected window is closed as well, or the modal loop would never end. Its class
            // name then appears in the failed comparison.
            seen->window = QString::fromLatin1(w->metaObject()->className());
            w->close();
        }
    });
    return seen;
}
} // namespace

class TestErrorDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void messages_data();
    void messages();
    void copiedTechnicalInformation();
    void closesWithOkAndEnter_data();
    void closesWithOkAndEnter();
    void markupShowsAsTyped();
    void escapeOnTheOpenMenuClosesTheMenuOnly();
    void withoutDisplayWritesToStandardError();
    void failureInAReportFormReachesTheDialog();
    void dialogShowsItsTitle();
    void lostHostConnectionInAReportForm();

private:
    // Declared before m_module, so that the module, which is attached to this database's
    // connection, is destroyed first. cleanupTestCase keeps the same order explicitly.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ReportModule> m_module;
};

void TestErrorDialog::initTestCase()
{
    DisplayCheck::setWindowsOnAnyPlatform(true);
    m_db = std::make_unique<TestDatabase>(QStringLiteral("errordialog"));
    m_db->execFile(QStringLiteral("tests/errors/fixture.sql"));
    // The role belongs to the session, so it holds for this connection only. A test that opens its
    // own connection for the module to use has to run this statement there too, as
    // lostHostConnectionInAReportForm does.
    m_db->exec(QStringLiteral("SET ROLE karvo_user; SELECT pkg_karvo.set_empresa(1)"));
    m_module = std::make_unique<ReportModule>();
    m_module->DBSync(m_db->conn());
}

void TestErrorDialog::cleanupTestCase()
{
    m_module.reset();
    m_db.reset();
}

// Qt Test calls this before each test function and each data row. It puts back the two things
// tests change, the display switch and the attached connection, even when a failed check left a
// test early. It does not put back the exception handler; markupShowsAsTyped does that itself.
void TestErrorDialog::init()
{
    DisplayCheck::setWindowsOnAnyPlatform(true);
    m_module->dataModule()->Database1().detach();
    m_module->dataModule()->Database1().attach(m_db->conn());
}

void TestErrorDialog::messages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("connectionGone");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("technical");

    QTest::newRow("plain, translated") << "ERROR:  division by zero" << false << "erro" << "Divisão por zero."
                                       << "ERROR:  division by zero";
    QTest::newRow("no pattern: the message itself") << "Falha qualquer" << false << "erro" << "Falha qualquer"
                                                    << "Falha qualquer";
    QTest::newRow("marker in the middle") << "ORA-20001: falha CTB_ONLINE na contabilização" << false
                                          << "listagem" << "" << "";
    // Together with the row above this pins the marker match as case-sensitive: CTB_ONLINE opens
    // the listing, ctb_online the ordinary dialog with the message unchanged.
    QTest::newRow("marker in lower case") << "falha ctb_online na contabilização" << false << "erro"
                                          << "falha ctb_online na contabilização"
                                          << "falha ctb_online na contabilização";
    QTest::newRow("two-line translation") << "ERRO DUAS LINHAS AQUI" << false << "erro"
                                          << "Primeira linha\nSegunda linha" << "ERRO DUAS LINHAS AQUI";
    // The technical column is empty because the text includes the reason for the failed query,
    // whose wording is not fixed. messages() checks its beginning and a keyword instead.
    QTest::newRow("translation query fails") << "ERROR:  division by zero" << true << "erro"
                                             << "ERROR:  division by zero" << "";
}

void TestErrorDialog::messages()
{
    QFETCH(QString, message);
    QFETCH(bool, connectionGone);
    QFETCH(QString, window);
    QFETCH(QString, memo);
    QFETCH(QString, technical);

    // Declared outside the block because the handle must outlive it: the translation query runs on
    // this connection later, inside ExceptionBoundary::run. Only the server side of the session is
    // ended; the client handle stays valid.
    PgConnPtr doomed;
    if (connectionGone) {
        doomed = m_db->connect();
        Database &db = m_module->dataModule()->Database1();
        db.detach();
        // The second argument of pg_terminate_backend below is a timeout in milliseconds. It makes
        // the call wait for the session to end, so the translation query cannot slip through on a
        // session that is still alive.
        db.attach(doomed.get());
        // The test's own session runs under the application role; an administrator ends the doomed one.
        TestDatabase::exec(m_db->connect().get(),
                           QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(PQbackendPID(doomed.get())));
    }
    const auto seen = closeWhatShows();
    // run returns false when its body threw. By then the dialog has been shown and closed, so seen
    // is complete.
    QVERIFY(!ExceptionBoundary::run([&] { throw DatabaseError(message); }));
    QCOMPARE(seen->window, window);
    QCOMPARE(seen->memo, memo);
    if (connectionGone) {
        // The untranslated message is shown; why it was not translated is in the technical text.
        QVERIFY2(seen->technical.startsWith(message + "\n\nA mensagem não pôde ser traduzida: "),
                 qPrintable(seen->technical));
        // Either word is accepted, as the loss may be reported in the server's words or in those
        // of the client library.
        QVERIFY2(seen->technical.contains("connection") || seen->technical.contains("terminat"),
                 qPrintable(seen->technical));
    } else {
        QCOMPARE(seen->technical, technical);
    }
}

void TestErrorDialog::copiedTechnicalInformation()
{
    QString copied;
    QStringList menu;
    whenModal([&](QWidget *w) {
        auto *erro = qobject_cast<TF_Erro *>(w);
        for (QAction *a : erro->popupMenu()->actions())
            menu << a->text();
        erro->copiarAction()->trigger();
        copied = QGuiApplication::clipboard()->text();
        erro->okButton()->click();
    });
    // Translate returns only after the handler has clicked OK, so the locals captured by reference
    // are filled by now. The translated text replaces the whole message, second line included. In
    // the copy, the break between the two translated lines becomes CR LF, while the break inside
    // the technical message stays a bare LF.
    m_module->F_Erro()->Translate(QStringLiteral("ERRO DUAS LINHAS AQUI\nlinha técnica"));
    QCOMPARE(menu, (QStringList{"Copiar informações técnicas", "Fechar"}));
    // Six lines and the empty one, each ended by CR LF.
    QCOMPARE(copied, QStringLiteral("****** Mensagem Exibida ******\r\n"
                                    "Primeira linha\r\n"
                                    "Segunda linha\r\n"
                                    "\r\n"
                                    "****** Mensagem Técnica ******\r\n"
                                    "ERRO DUAS LINHAS AQUI\nlinha técnica\r\n"));
}

void TestErrorDialog::closesWithOkAndEnter_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Enter on the memo") << "enter";
    QTest::newRow("Enter on the keypad") << "keypad";
    QTest::newRow("menu item Fechar") << "fechar";
}

void TestErrorDialog::closesWithOkAndEnter()
{
    QFETCH(QString, how);
    TF_Erro *erro = m_module->F_Erro();
    bool closed = false;
    whenModal([&](QWidget *) {
        // Shortcuts answer only in the active window, as for a user.
        (void)QTest::qWaitForWindowActive(erro);   // if it never is, the keys below fail the case
        QPlainTextEdit *memo = erro->memo();
        // A text editor normally takes Enter for itself, so the focus is put on the memo to show
        // that the key closes the dialog even from there.
        memo->setFocus();
        // Qt has separate codes for the main Enter key (Key_Return) and the keypad one
        // (Key_Enter), hence a row for each.
        if (how == "ok")
            QTest::mouseClick(erro->okButton(), Qt::LeftButton);
        else if (how == "enter")
            QTest::keyClick(memo, Qt::Key_Return);
        else if (how == "keypad")
            QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
        else
            erro->fecharAction()->trigger();
        closed = !erro->isVisible();
        // Without this a key that did nothing would leave Translate blocked for good. closed is
        // already false, so the case still fails.
        if (!closed)
            erro->reject();
    });
    erro->Translate(QStringLiteral("Falha qualquer"));
    QVERIFY(closed);
    QCOMPARE(erro->result(), int(QDialog::Accepted));
    QVERIFY(!erro->isVisible());
    // The memo keeps the last text until the next error.
    QCOMPARE(erro->memo()->toPlainText(), QStringLiteral("Falha qualquer"));
}

// The memo's menu open: Esc closes the menu only; the next Esc is the dialog's.
void TestErrorDialog::escapeOnTheOpenMenuClosesTheMenuOnly()
{
    TF_Erro *erro = m_module->F_Erro();
    bool opened = false, menuClosed = false, stayed = false;
    whenModal([&](QWidget *) {
        (void)QTest::qWaitForWindowActive(erro);
        QPlainTextEdit *memo = erro->memo();
        memo->setFocus();
        // The signal is emitted directly in place of a right click. The connected slot has to
        // return with the menu still open; one that waited for the menu would hold up the lines
        // below until it closed.
        emit memo->customContextMenuRequested(QPoint(10, 10));
        QWidget *popup = QApplication::activePopupWidget();
        opened = popup == erro->popupMenu() && QTest::qWaitForWindowExposed(popup);
        // The key goes to the window and not to a widget, so Qt picks the receiver as it does for
        // a real key press. Which of menu and dialog gets Esc is exactly what is being tested.
        if (popup)
            QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
        menuClosed = !QApplication::activePopupWidget();
        stayed = erro->isVisible();
        if (stayed) {
            QTest::keyClick(erro->windowHandle(), Qt::Key_Escape);
            // If the second Esc did nothing, accept ends the modal loop with the result Accepted,
            // and the final comparison with Rejected fails instead of the test hanging.
            if (erro->isVisible())
                erro->accept();
        }
    });
    erro->Translate(QStringLiteral("Falha qualquer"));
    QVERIFY(opened);
    QVERIFY(menuClosed);
    QVERIFY(stayed);
    QCOMPARE(erro->result(), int(QDialog::Rejected));
}

void TestErrorDialog::markupShowsAsTyped()
{
    const QString typed = QStringLiteral("<h1>Grande</h1><a href=\"http://exemplo\">clique</a>");
    const auto seen = closeWhatShows();
    m_module->F_Erro()->Translate(typed);
    // Had the memo read the text as HTML, toPlainText would have lost the tags and returned only
    // the words Grande and clique.
    QCOMPARE(seen->memo, typed);

    // Before DBSync (or when the dialog itself fails) the plain message box shows it as typed too.
    ExceptionBoundary::setHandler({});
    // Starts at the value the test must not find, so it also fails when no QMessageBox comes up.
    Qt::TextFormat format = Qt::RichText;
    QString boxText;
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box) {
            format = box->textFormat();
            boxText = box->text();
        }
        w->close();
    });
    ExceptionBoundary::reportMessage(typed);
    // Installs the error dialog again before the comparisons, since a failed one leaves the
    // function and later tests would then run without the handler.
    m_module->DBSync(m_db->conn());
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(boxText, typed);
}

void TestErrorDialog::withoutDisplayWritesToStandardError()
{
    DisplayCheck::setWindowsOnAnyPlatform(false);
    QVERIFY(!DisplayCheck::canShowWindows()); // the offscreen platform has no screen
    consumo::test::ModalSentinel sentinel;
    QString written;
    {
        // The text is read while the capture is active, and the block ends before the checks, so
        // their own output is not part of it.
        consumo::test::StderrCapture capture;
        QVERIFY(!ExceptionBoundary::run([] { throw DatabaseError(QStringLiteral("ERROR:  division by zero")); }));
        written = capture.text();
    }
    // Same headings as in the copied text, but with plain LF line ends. Only the fragments are
    // looked for, so other output on standard error does no harm.
    QVERIFY2(written.contains("****** Mensagem Exibida ******\nDivisão por zero.\n"), qPrintable(written));
    QVERIFY2(written.contains("****** Mensagem Técnica ******\nERROR:  division by zero\n"), qPrintable(written));
    QVERIFY(!sentinel.sawWindow());
}

void TestErrorDialog::failureInAReportFormReachesTheDialog()
{
    FailingReportForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int run = 1; run <= 2; ++run) {
        // Armed afresh for each pass, so the second pass cannot succeed on texts left from the
        // first.
        const auto seen = closeWhatShows();
        // The click is delivered synchronously: it returns after the callback has thrown and the
        // dialog has been closed, so the checks can follow directly.
        QTest::mouseClick(form.visualizaButton(), Qt::LeftButton);
        QCOMPARE(form.runs, run);
        QCOMPARE(seen->window, QStringLiteral("erro"));
        QCOMPARE(seen->memo, QStringLiteral("Divisão por zero."));
        QCOMPARE(seen->technical, QStringLiteral("ERROR:  division by zero"));
        // The form stays usable: its guard is free and the next click runs again.
        QVERIFY(!form.isClickRunning());
        QVERIFY(form.isVisible());
    }
    QTest::mouseClick(form.sairButton(), Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

void TestErrorDialog::dialogShowsItsTitle()
{
    // Frameless, so the window manager shows no title: the dialog shows its own.
    TF_Erro *dialog = m_module->F_Erro();
    QString title;
    bool shown = false;
    whenModal([&](QWidget *w) {
        auto *erro = qobject_cast<TF_Erro *>(w);
        QVERIFY(erro);
        title = erro->titleLabel()->text();
        // isVisible alone would also hold for a label lying outside the dialog or under the memo,
        // so its position is compared with both.
        shown = erro->titleLabel()->isVisible() && erro->titleLabel()->geometry().intersects(erro->rect())
                && !erro->titleLabel()->geometry().intersects(erro->memo()->geometry());
        erro->okButton()->click();
    });
    dialog->Translate(QStringLiteral("Falha qualquer"));
    QCOMPARE(title, QStringLiteral("Mensagem"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Mensagem"));
    QVERIFY(shown);
}

// The form open, the host's session ended by the server, "Visualiza": the
// user reads what happened and what to do, in Portuguese, as often as they
// try, never "no connection to the server"; the module leaves the host's
// handle alone, and once the host has reconnected it the next run works.
void TestErrorDialog::lostHostConnectionInAReportForm()
{
    PgConnPtr host = m_db->connect();
    TestDatabase::exec(host.get(), QStringLiteral("SET ROLE karvo_user; SELECT pkg_karvo.set_empresa(1)"));
    Database &db = m_module->dataModule()->Database1();
    db.detach();
    db.attach(host.get());
    int runs = 0;
    TF_Print_Form form(nullptr, [&](QObject *) {
        ++runs;
        // The statement needs no table or data, so a failure here comes from the connection and
        // not from the query.
        Query q;
        q.setSql(QStringLiteral("select 1 um"));
        q.open();
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TestDatabase::exec(m_db->connect().get(),
                       QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(PQbackendPID(host.get())));
    // The two attempts differ: the first finds the session gone while the handle still looks good,
    // the second starts from a handle already marked bad, where libpq by itself reports only "no
    // connection to the server". Both must give the same explanation.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const auto seen = closeWhatShows();
        QTest::mouseClick(form.visualizaButton(), Qt::LeftButton);
        QCOMPARE(runs, attempt);
        QCOMPARE(seen->window, QStringLiteral("erro"));
        QVERIFY2(seen->memo.startsWith(QStringLiteral("A conexão com o banco de dados caiu: o servidor foi parado ou "
                                                      "encerrou a sessão do sistema."))
                     && seen->memo.contains(QStringLiteral("reconecte-se no sistema")),
                 qPrintable(seen->memo));
        // libpq indents the continuation lines of its messages with tabs, so a tab would show that
        // its raw text had come through.
        QVERIFY2(!seen->memo.contains(QLatin1Char('\t')) && !seen->memo.contains(QStringLiteral("no connection")),
                 qPrintable(seen->memo));
    }
    // A module that had reconnected the handle on its own would have left it at CONNECTION_OK.
    QCOMPARE(PQstatus(host.get()), CONNECTION_BAD);
    // PQreset keeps the same handle, so the module needs no new attach. The session behind it is
    // new, though, and the role has to be set again.
    PQreset(host.get());   // the host reconnects
    TestDatabase::exec(host.get(), QStringLiteral("SET ROLE karvo_user; SELECT pkg_karvo.set_empresa(1)"));
    {
        consumo::test::ModalSentinel sentinel;
        QTest::mouseClick(form.visualizaButton(), Qt::LeftButton);
        // Two failed attempts and this one; the sentinel confirms that it ended without a window.
        QCOMPARE(runs, 3);
        QVERIFY(!sentinel.sawWindow());
    }
    // Detached before host goes out of scope and closes its handle; init attaches the shared
    // connection again for the next test.
    db.detach();
}

// The test class is defined in this source file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestErrorDialog)
#include "tst_errordialog.moc"
