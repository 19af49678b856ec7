// The preview's find bar and export run on their own, without the window:
// the find bar's keys and signals and the words of its count; the export
// run's commands, status line and stop for each way a run ends.
#include "base/ModuleError.h"
#include "base/SilentAbort.h"
#include "forms/PreviewExportProgress.h"
#include "forms/PreviewFindBar.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace consumo;

// Drives a PreviewFindBar with keys and clicks, and a PreviewExportProgress with a lambda in place
// of a real export, then compares signals, label text and enabled states with the data rows. The
// key and change tests first bring the bar to the state of openAfterAFind, so a cleared label can
// be told from one that was never filled. Their spies are attached after that setup and hold only
// what the tested step caused. The export test picks an ending by name, and that name steers the
// lambda while the run is under way.
class TestPreviewParts : public QObject {
    Q_OBJECT
private slots:
    void findBarKeys_data();
    void findBarKeys();
    void findBarCount_data();
    void findBarCount();
    void findBarChangeClearsTheCount_data();
    void findBarChangeClearsTheCount();
    void exportRun_data();
    void exportRun();
};

namespace {

template <typename T>
T *part(const QObject *owner, const char *name)
{
    // The search goes through the whole tree below owner and needs both the type and the object
    // name to match, so renaming a control in the bar breaks these tests at the assert.
    T *w = owner->findChild<T *>(QString::fromLatin1(name));
    Q_ASSERT(w);
    return w;
}

// The bar as a find left it: "abc", "1 de 2".
void openAfterAFind(PreviewFindBar &bar)
{
    bar.open();
    bar.field()->setText("abc");
    // Without a text in the label here, the later checks that a key or a change empties it would
    // prove nothing.
    bar.showPosition(1, 2, true, 1);
}

// What the bar asked for, one word per signal.
QStringList asked(const QSignalSpy &finds, const QSignalSpy &closes)
{
    // Finds are listed before closes whatever order they came in. That is enough while a row
    // expects at most one signal.
    QStringList out;
    // Argument 0 of findRequested is the text and argument 2 the direction, so a forward find of
    // "abc" becomes "find abc forward".
    for (const QList<QVariant> &args : finds)
        out << QStringLiteral("find %1 %2")
                   .arg(args.at(0).toString(),
                        args.at(2).value<PagedSearch::Direction>() == PagedSearch::Direction::Forward ? "forward"
                                                                                                      : "backward");
    for (int i = 0; i < closes.size(); ++i)
        out << QStringLiteral("closed");
    return out;
}

} // namespace

void TestPreviewParts::findBarKeys_data()
{
    QTest::addColumn<int>("key");
    // A row's value must have exactly the column's type, so the single modifiers below are wrapped
    // in Qt::KeyboardModifiers.
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("open");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << QStringList{"find abc forward"} << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << QStringList{"find abc forward"} << true;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << QStringList{"find abc backward"} << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << QStringList{"closed"} << false;
    // The bar takes Esc only without modifiers: with Shift there is no signal, the bar stays open
    // and the count stays in place.
    QTest::newRow("Shift+Esc is not the bar's") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                                << QStringList{} << true;
    // Typing alone starts no find; it only changes the text, which empties the count.
    QTest::newRow("a letter is text") << int(Qt::Key_D) << none << QStringList{} << true;
}

void TestPreviewParts::findBarKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, expected);
    QFETCH(bool, open);
    PreviewFindBar bar;
    openAfterAFind(bar);
    QSignalSpy finds(&bar, &PreviewFindBar::findRequested);
    QSignalSpy closes(&bar, &PreviewFindBar::closed);
    // Esc is claimed before the window's shortcuts see it.
    QKeyEvent offer(QEvent::ShortcutOverride, key, modifiers);
    // A new event starts out accepted, so without this the check below would pass even if nothing
    // had claimed the key.
    offer.ignore();
    QApplication::sendEvent(bar.field(), &offer);
    // Only the closing key has to be claimed in advance; for the other rows the test leaves the
    // answer open.
    if (expected == QStringList{"closed"})
        QVERIFY(offer.isAccepted());
    QTest::keyClick(bar.field(), Qt::Key(key), modifiers);
    QCOMPARE(asked(finds, closes), expected);
    QCOMPARE(bar.isVisible(), open);
    // The count goes in two cases: the bar closed, or the text changed by the letter D. After
    // Enter or Shift+Esc the label must still hold something.
    QCOMPARE(part<QLabel>(&bar, "L_Localiza")->text().isEmpty(), !open || key == Qt::Key_D);
}

void TestPreviewParts::findBarCount_data()
{
    // The column holds the call to make on the bar. Each lambda is wrapped in Show because a bare
    // lambda has a type of its own, which would not match the column.
    QTest::addColumn<std::function<void(PreviewFindBar &)>>("show");
    QTest::addColumn<QString>("expected");
    using Show = std::function<void(PreviewFindBar &)>;
    QTest::newRow("counted") << Show([](PreviewFindBar &b) { b.showPosition(3, 17, true, 2); }) << "3 de 17";
    // The third argument tells whether the total is final: with false, 17 is only the count so far
    // and an ellipsis follows it.
    QTest::newRow("still counting") << Show([](PreviewFindBar &b) { b.showPosition(3, 17, false, 2); })
                                    << "3 de 17…";
    // Position 0 means the count has not come to this occurrence yet, so the page (4) is shown and
    // the provisional total of 5 is left out.
    QTest::newRow("not reached by the count")
        << Show([](PreviewFindBar &b) { b.showPosition(0, 5, false, 4); }) << "Página 4; contando as ocorrências…";
    QTest::newRow("searching") << Show([](PreviewFindBar &b) { b.showSearching(7); }) << "Procurando… página 7";
    // The flag separates a search that ran out of further occurrences from a text that is nowhere
    // in the report.
    QTest::newRow("no more") << Show([](PreviewFindBar &b) { b.showNotFound(true); }) << "Não há mais ocorrências";
    QTest::newRow("nowhere") << Show([](PreviewFindBar &b) { b.showNotFound(false); }) << "Texto não encontrado";
}

void TestPreviewParts::findBarCount()
{
    QFETCH(std::function<void(PreviewFindBar &)>, show);
    QFETCH(QString, expected);
    PreviewFindBar bar;
    show(bar);
    QCOMPARE(part<QLabel>(&bar, "L_Localiza")->text(), expected);
}

void TestPreviewParts::findBarChangeClearsTheCount_data()
{
    // Either "typed" or the object name of the check box to click, which the test hands on to
    // part().
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("caseSensitive");
    // The bar starts with "abc", so the D key makes it "abcd" with both options still off.
    QTest::newRow("a letter typed") << "typed" << "abcd" << false << false;
    QTest::newRow("whole words") << "CK_PalavraInteira" << "abc" << true << false;
    QTest::newRow("the case as typed") << "CK_Maiusculas" << "abc" << false << true;
}

void TestPreviewParts::findBarChangeClearsTheCount()
{
    QFETCH(QString, change);
    QFETCH(QString, text);
    QFETCH(bool, wholeWord);
    QFETCH(bool, caseSensitive);
    PreviewFindBar bar;
    openAfterAFind(bar);
    QSignalSpy changes(&bar, &PreviewFindBar::searchChanged);
    if (change == "typed")
        QTest::keyClick(bar.field(), Qt::Key_D);
    else
        QTest::mouseClick(part<QCheckBox>(&bar, change.toLatin1().constData()), Qt::LeftButton);
    QVERIFY(part<QLabel>(&bar, "L_Localiza")->text().isEmpty());
    // One change gives exactly one searchChanged; a second signal for the same key or click would
    // fail here.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), text);
    const auto options = changes.at(0).at(1).value<TextSearch::Options>();
    QCOMPARE(options.wholeWord, wholeWord);
    QCOMPARE(options.caseSensitive, caseSensitive);
    // The options sent with the signal and those read from the bar must agree, so a listener may
    // use either.
    QCOMPARE(bar.options(), options);
    // The buttons ask with what the bar holds.
    QSignalSpy finds(&bar, &PreviewFindBar::findRequested);
    // The click must carry the changed text and options, not those of the earlier find, and the
    // "previous" button must ask for Backward.
    part<QToolButton>(&bar, "B_LocalizaAnterior")->click();
    QCOMPARE(finds.size(), 1);
    QCOMPARE(finds.at(0).at(0).toString(), text);
    QCOMPARE(finds.at(0).at(1).value<TextSearch::Options>(), options);
    QCOMPARE(finds.at(0).at(2).value<PagedSearch::Direction>(), PagedSearch::Direction::Backward);
}

void TestPreviewParts::exportRun_data()
{
    // The name is compared inside the test and its lambda, so a new ending needs a branch there as
    // well as a row here.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("status");     // after the run; empty: the failure went on
    QTest::addColumn<QString>("failure");
    QTest::newRow("written") << "written" << "Arquivo gravado: /tmp/consumo.csv" << "";
    // A stop asked for while nothing runs must not linger and end the next run.
    QTest::newRow("a stop before the run is none") << "stop before" << "Arquivo gravado: /tmp/consumo.csv" << "";
    // A stop that was asked for ends inside run(): the caller gets a status line and no exception.
    QTest::newRow("stopped") << "stopped" << "Exportação interrompida: nenhum arquivo foi gravado" << "";
    QTest::newRow("failed") << "failed" << "" << "ModuleError";
    // The same exception type without a stop() before it is not taken for a user's stop and goes
    // on to the caller.
    QTest::newRow("a silent abort nobody asked for") << "unasked abort" << "" << "SilentAbort";
}

void TestPreviewParts::exportRun()
{
    QFETCH(QString, ending);
    QFETCH(QString, status);
    QFETCH(QString, failure);
    QObject owner;
    QLabel line;
    QToolButton interrupt, print, exporta;
    interrupt.setToolTip("Parar a contagem");
    QAction printAction(&owner), exportAction(&owner);
    // The run gets the status label, the interrupt button, and the buttons and actions it must
    // turn off while it works.
    PreviewExportProgress run({&line, &interrupt, {&print, &exporta}, {&printAction, &exportAction}}, &owner);
    QSignalSpy running(&run, &PreviewExportProgress::runningChanged);
    if (ending == "stop before")
        run.stop();

    // Set only inside the lambda, so a run that never calls it fails at QVERIFY(off).
    bool off = false;
    QString firstProgress;
    QString hintWhileRunning;
    QString thrown;
    try {
        run.run("/tmp/consumo.csv", [&](const PreviewExport::Progress &progress) {
            off = run.isRunning() && !print.isEnabled() && !exporta.isEnabled() && !printAction.isEnabled()
                  && !exportAction.isEnabled();
            hintWhileRunning = interrupt.toolTip();
            // The first report has to reach the label at once, since the text is read straight
            // after the call: "linha 1 de 900".
            progress(1, 900);
            firstProgress = line.text();
            if (ending == "stopped") {
                // After stop() the next progress call must not return; it leaves the lambda by an
                // exception. If it did return, QFAIL would record the failure.
                run.stop();
                progress(2, 900);   // at once, however soon after the last
                QFAIL("the progress after a stop goes on");
            }
            if (ending == "failed")
                throw ModuleError("Disco cheio");
            if (ending == "unasked abort")
                throw SilentAbort();
        });
    } catch (const ModuleError &) {
        thrown = "ModuleError";
    } catch (const SilentAbort &) {
        thrown = "SilentAbort";
    }
    QCOMPARE(thrown, failure);
    QVERIFY(off);
    QCOMPARE(hintWhileRunning, QString("Parar a exportação (Esc): nenhum arquivo é gravado"));
    QCOMPARE(firstProgress, QString("Exportando… linha 1 de 900"));
    // One change to true and one to false for each ending, including those that leave by an
    // exception, so listeners never stay in the running state.
    QCOMPARE(running.size(), 2);
    QCOMPARE(running.at(0).at(0).toBool(), true);
    QCOMPARE(running.at(1).at(0).toBool(), false);
    QVERIFY(!run.isRunning());
    QVERIFY(print.isEnabled() && exporta.isEnabled() && printAction.isEnabled() && exportAction.isEnabled());
    // The button's own hint, set before the run, must come back once the export's hint is no
    // longer needed.
    QCOMPARE(interrupt.toolTip(), QString("Parar a contagem"));
    // For the two failures the row has no status, and the label's text is not checked.
    if (!status.isEmpty())
        QCOMPARE(line.text(), status);
}

QTEST_MAIN(TestPreviewParts)
#include "tst_previewparts.moc"
