// Exceptions stop at the boundary: silent aborts vanish, everything else
// reaches the installed handler, nothing reaches Qt's event loop.
#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "base/ModuleError.h"
#include "base/SilentAbort.h"

#include "support/ModalDriver.h"
#include "support/StderrCapture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace consumo;

// Throws different things inside ExceptionBoundary::run and a guarded slot, then looks at where
// the message ends up: the installed handler, a message box or standard error. The handler and the
// display setting are global to the process. init() therefore turns windows on before each test
// and cleanup() takes the handler away after it, which lets a test that installs none meet the
// default behaviour.
class TestExceptionBoundary : public QObject {
    Q_OBJECT
private slots:
    void init() { DisplayCheck::setWindowsOnAnyPlatform(true); }
    void cleanup() { ExceptionBoundary::setHandler({}); }
    void handlerGetsTheMessage_data();
    void handlerGetsTheMessage();
    void guardedSlotInsideTheEventLoop();
    void failingHandlerDoesNotRecurse();
    void defaultBoxShowsMarkupAsTyped();
    void withoutDisplayTheMessageGoesToStandardError();
};

void TestExceptionBoundary::handlerGetsTheMessage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("module error") << 0 << QStringList{"Período inválido"};
    QTest::newRow("std exception") << 1 << QStringList{"boom"};
    // An empty list means that the handler is not called at all, which differs from a call with an
    // empty text.
    QTest::newRow("silent abort") << 2 << QStringList{};
    QTest::newRow("not an exception class") << 3 << QStringList{"Erro desconhecido."};
}

void TestExceptionBoundary::handlerGetsTheMessage()
{
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    QStringList got;
    ExceptionBoundary::setHandler([&](const QString &m) { got << m; });
    const bool ok = ExceptionBoundary::run([kind] {
        switch (kind) {
        case 0: throw ModuleError(QStringLiteral("Período inválido"));
        case 1: throw std::runtime_error("boom");
        case 2: throw SilentAbort();
        // An int is no std::exception and carries no text, so the boundary has to supply its own.
        default: throw 42;
        }
    });
    // run() returns false for a silent abort too, so a caller can tell that the work was not
    // finished even though nobody was told.
    QVERIFY(!ok);
    QCOMPARE(got, shown);
}

void TestExceptionBoundary::guardedSlotInsideTheEventLoop()
{
    QStringList got;
    ExceptionBoundary::setHandler([&](const QString &m) { got << m; });
    QPushButton button;
    connectGuarded(&button, &QPushButton::clicked, &button, [] { throw ModuleError(QStringLiteral("falhou")); });
    // The click comes from a timer, so the slot throws with Qt's event loop below it on the stack;
    // an exception that escaped would have to pass through that loop.
    QTimer::singleShot(0, &button, [&] { button.click(); });
    // Keeps the event loop turning until the text arrives or the time runs out, since the timer
    // cannot fire before that.
    QTRY_COMPARE(got, QStringList{QStringLiteral("falhou")});
}

void TestExceptionBoundary::failingHandlerDoesNotRecurse()
{
    int calls = 0;
    ExceptionBoundary::setHandler([&](const QString &) {
        ++calls;
        throw std::runtime_error("handler broke");
    });
    // The failure of the handler itself is shown plainly, with both texts.
    QString boxText;
    consumo::test::whenModal([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            boxText = box->text();
        w->close();
    });
    QVERIFY(!ExceptionBoundary::run([] { throw std::runtime_error("first"); }));
    // The handler is not called again with its own failure, which would throw once more and never
    // end.
    QCOMPARE(calls, 1);
    QVERIFY(boxText.contains(QStringLiteral("first")));
    QVERIFY(boxText.contains(QStringLiteral("handler broke")));
}

void TestExceptionBoundary::defaultBoxShowsMarkupAsTyped()
{
    // Server and typed text may hold markup: it shows as typed, never as rich
    // text with live links.
    const QString message = QStringLiteral("<h1>Grande</h1><a href=\"http://exemplo\">clique</a>");
    // Starts with a value other than the expected one, so the comparison fails if no message box
    // appears.
    Qt::TextFormat format = Qt::AutoText;
    QString boxText;
    consumo::test::whenModal([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            format = box->textFormat();
            boxText = box->text();
        }
        w->close();
    });
    // No handler is installed here, so the message goes to the default box.
    QVERIFY(!ExceptionBoundary::run([&] { throw ModuleError(message); }));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(boxText, message);
}

void TestExceptionBoundary::withoutDisplayTheMessageGoesToStandardError()
{
    // Needs no resetting at the end, as init() turns windows on again before the next test.
    DisplayCheck::setWindowsOnAnyPlatform(false);
    consumo::test::ModalSentinel sentinel;
    QString written;
    {
        consumo::test::StderrCapture capture;
        QVERIFY(!ExceptionBoundary::run([] { throw ModuleError(QStringLiteral("Período inválido")); }));
        // Read while the capture is still alive, because the capture ends with this block.
        written = capture.text();
    }
    QVERIFY(!sentinel.sawWindow());
    // The line break is part of the check: the message must end its line in the output.
    QVERIFY2(written.contains(QStringLiteral("Período inválido\n")), qPrintable(written));
}

QTEST_MAIN(TestExceptionBoundary)
#include "tst_exceptionboundary.moc"
