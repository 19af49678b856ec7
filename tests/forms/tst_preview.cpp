// The preview window driven as a user drives it: opening, the page field's
// keys, going to a page, zoom, printing, failures, stopping the page count,
// the find bar and the side panel.
#include "support/AccessCheck.h"
#include "support/CapturedMessages.h"
#include "support/LayoutRows.h"
#include "support/ModalDriver.h"
#include "support/TestFiles.h"

#include "controls/TNumEdit.h"
#include "engine/PagedDocument.h"
#include "engine/Report.h"
#include "engine/TextSearch.h"
#include "base/ExceptionBoundary.h"
#include "base/ModuleError.h"
#include "forms/PageViewer.h"
#include "forms/TF_Preview.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTreeView>
#include <functional>

using namespace consumo;
using consumo::test::CapturedMessages;
using consumo::test::layoutRows;
using consumo::test::pdfText;

namespace {

// Qt Test cases that open the preview window on a generated report, send it keys and clicks, and
// compare what its widgets then show. A Fixture supplies the rows and the report. runPreview shows
// the window modally and calls the test's scenario lambda from inside Execute, so the scenario's
// checks run while Execute has not yet returned. Expected page counts, search hits and outlines
// come from a second Fixture with the same number of rows, which leaves the print event counter of
// the first one alone. Widgets without an accessor on the window are looked up by object name
// through part.
const QString kLayout = "ppReport_FOM";

// The layout the report run hands over, with rows and a print event that
// writes the user line.
struct Fixture {
    // Declared before report, since the report is given a pointer to it: members are built in this
    // order and destroyed in reverse, so the rows outlive the report.
    MemoryRowSource rows;
    Report report;
    // Number of times the print event has run. It also goes into the user line, so the text on a
    // page tells which pass produced it.
    int printEvents = 0;

    // The print event captures this and the report points at rows, so a Fixture has to stay where
    // it was built and must not be copied or moved.
    explicit Fixture(int count)
        : rows(layoutRows(kLayout, count)), report(Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(kLayout)))
    {
        report.setRowSource(&rows);
        // A fixed time keeps whatever the report derives from its clock the same from run to run.
        report.setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(8, 30)); });
        // The counter goes up before the caption is written, so the first pass reads "Usuário:
        // passada 1" and the second "Usuário: passada 2".
        report.setBeforePrint([this](Report &r) {
            ++printEvents;
            r.setLabelCaption("ppLabel8", QStringLiteral("Usuário: passada %1").arg(printEvents));
        });
    }
    // Generates a separate report with as many rows and counts its pages. Because the copy raises
    // its own print event, printEvents of this fixture does not change and tests can still expect
    // exactly 1 after opening.
    int pageCount()
    {
        Fixture copy(rows.rowCount());
        return copy.report.generate().pageCount();
    }
};

// Opens the preview modally, runs the scenario once the window shows and the
// report is generated, and closes the window if the scenario left it open.
void runPreview(TF_Preview &preview, Report &report, const std::function<void()> &scenario,
                bool waitForPages = true)
{
    // Set from inside the modal callback. Without it a scenario that was never called would pass,
    // as none of its checks would have run.
    bool ran = false;
    // Has to be registered before Execute, which does not return while the window is open. The
    // lambda captures locals by reference, which works because they live until Execute is back.
    consumo::test::whenModal([&](QWidget *) {
        ran = true;
        if (waitForPages)
            QTRY_VERIFY(preview.Executed() && preview.document()->isComplete());
        // A failing check macro returns from the scenario lambda alone, so control comes back here
        // and the window is still closed instead of keeping Execute waiting.
        scenario();
        if (preview.isVisible())
            preview.close();
    });
    preview.Execute(report);
    QVERIFY(ran);
    // The document is gone once Execute has returned, so a pointer taken from preview.document()
    // may be used inside the scenario and not after it.
    QVERIFY(!preview.document());
}

// Finds a child widget by type and object name at any depth below the window. A wrong name or type
// stops a debug build at the assertion, which some tests use as a plain check that the widget
// exists.
template <typename T>
T *part(const TF_Preview &preview, const char *name)
{
    T *w = preview.findChild<T *>(QString::fromLatin1(name));
    Q_ASSERT(w);
    return w;
}

// Picks a zoom item as a user would. The macro inside returns from this helper only, so after an
// unknown item the caller carries on and fails at its own next check.
void chooseZoom(TF_Preview &preview, const QString &item)
{
    QComboBox *list = preview.zoomList();
    const int index = list->findText(item);
    QVERIFY(index >= 0);
    // The list takes the focus first, so that a later check for the page field having it shows
    // that choosing an item gave it back.
    list->setFocus();
    list->setCurrentIndex(index);
    // Changing the index from code does not emit activated, which Qt keeps for a choice made by
    // the user, so the signal is sent by hand.
    emit list->activated(index);
}

// Turns the words of the key table into a scroll bar value. The bar is read at the time of the
// call, so "bottom" means the end of the range for the page shown then.
int scrollValue(const QString &where, const QScrollBar *bar, int start)
{
    if (where == "top")
        return 0;
    if (where == "bottom")
        return bar->maximum();
    if (where == "middle")
        return bar->maximum() / 2;
    // The text after "start" is a signed number of single steps. With start 500 and a single step
    // of 20, "start-10" gives 500 + (-10 * 20) = 300, and "start+1" gives 520.
    if (where.startsWith("start"))
        return start + where.mid(5).toInt() * bar->singleStep();
    return where.toInt();
}

// Where a key goes: an open pop-up takes the keyboard, as it grabs it on a display.
QWidget *keyboardTarget()
{
    // QTest delivers a key to the widget it is given, whatever else is open, so the test has to
    // work out the receiver itself. Inside a pop-up that is its focus widget, or the pop-up when
    // it has none.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

} // namespace

// Each private slot is a test of its own, except initTestCase and cleanupTestCase, which run once
// around them, and the slots ending in _data, which fill the table for the slot of the same name.
// Every test builds its own window, so no state passes from one to the next.
class TestPreview : public QObject {
    Q_OBJECT

private slots:
    // The default locale belongs to the whole process, so it is set once before the first test and
    // put back to the C locale after the last.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void components();
    void stateOnOpen();
    void pageCountGrowsAndEscStopsIt();
    void closeBoxWhileCountingEndsExecute();
    void keysInThePageField_data();
    void keysInThePageField();
    void goToPage_data();
    void goToPage();
    void zoomItems_data();
    void zoomItems();
    void printFromPreviewRaisesPrintEventAgain();
    void unreadablePageNumber_data();
    void unreadablePageNumber();
    void failingPrintEvent();
    void findBar();
    void sidePanel();
    void outlineMarksThePageAndShowsWholeEntries();
    void escClosesTheOpenPopupFirst_data();
    void escClosesTheOpenPopupFirst();
    void findOptions_data();
    void findOptions();
    void findBarWholeWordAndCase();
    void keysAndScreenReader();
    void pageNumberIsAnnounced();
    void continuousScrolling();
    void twoPages();
    void exportIconLooksEnabled();
};

// --- whole words, case, keyboard and screen readers, continuous and two pages ---

void TestPreview::findOptions_data()
{
    // The values streamed into a row must match these columns in order and type, because QFETCH
    // reads them back by name with the same type.
    QTest::addColumn<QString>("itemText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QList<int>>("offsets");
    // Counting from 0, "Material 11" starts at 0 and "material 110" at 12. Both contain the text
    // when case is ignored and a match may end inside a longer number.
    QTest::newRow("anywhere, any case") << "Material 11 material 110" << "material 11" << false << false
                                        << QList<int>{0, 12};
    // The match at 12 is followed by another digit, the 0 of 110, so it is not a whole word and
    // only offset 0 remains.
    QTest::newRow("whole word") << "Material 11 material 110" << "material 11" << true << false << QList<int>{0};
    QTest::newRow("case") << "Material 11 material 110" << "material 11" << false << true << QList<int>{12};
    // Offset 0 fails on its capital M and offset 12 on the digit that follows, so nothing is left
    // and the expected list is empty.
    QTest::newRow("both") << "Material 11 material 110" << "material 11" << true << true << QList<int>{};
    // Brackets and the decimal comma end a word: the 11 at 1 and the one at 7 count, while the 11
    // at 13 is glued to the x before it.
    QTest::newRow("word before a sign") << "(11) - 11,5 x11" << "11" << true << false << QList<int>{1, 7};
    // The accented capital in the search text has to match its small letter, and the s that ends
    // the second word, which starts at 8, rules that one out.
    QTest::newRow("accented letters are letters") << "Família famílias" << "FAMÍLIA" << true << false
                                                  << QList<int>{0};
    // A letter directly before (offset 1) or directly after (offset 4) spoils the match, so just
    // the last 11, at 8, stands alone.
    QTest::newRow("a digit glued on") << "A11 11B 11" << "11" << true << false << QList<int>{8};
}

// Runs the search on a page made by hand with a single text item, so an offset found is simply a
// position in itemText. No window or report is involved.
void TestPreview::findOptions()
{
    QFETCH(QString, itemText);
    QFETCH(QString, text);
    QFETCH(bool, wholeWord);
    QFETCH(bool, caseSensitive);
    QFETCH(QList<int>, offsets);
    Page page;
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.text = itemText;
    item.rect = QRectF(10, 10, 150, 4);
    page.items << item;
    TextSearch::Options options;
    options.wholeWord = wholeWord;
    options.caseSensitive = caseSensitive;
    QList<int> found;
    // The 0 is the page index, as in the loop over pages in findBarWholeWordAndCase; it has no
    // part in the offsets compared here.
    for (const TextSearch::Hit &hit : TextSearch::findAll(page, 0, text, options))
        found << hit.offset;
    QCOMPARE(found, offsets);
}

// Counts the matches for each option directly with TextSearch, then expects the find bar to report
// the same totals when its check boxes are worked from the keyboard.
void TestPreview::findBarWholeWordAndCase()
{
    Fixture f(600);
    Fixture copy(600);
    const PageDocument whole = copy.report.generate();
    // "11" alone and inside longer numbers; "Material" as the report writes it and in capitals.
    TextSearch::Options word;
    word.wholeWord = true;
    TextSearch::Options exact;
    exact.caseSensitive = true;
    int anywhere = 0, words = 0, anyCase = 0, capitals = 0;
    for (int p = 0; p < whole.pageCount(); ++p) {
        // The totals are added up page by page, in four ways: "11" anywhere, "11" as a whole word,
        // "MATERIAL" in any case and "MATERIAL" exactly as typed.
        anywhere += int(TextSearch::findAll(whole.pages.at(p), p, "11").size());
        words += int(TextSearch::findAll(whole.pages.at(p), p, "11", word).size());
        anyCase += int(TextSearch::findAll(whole.pages.at(p), p, "MATERIAL").size());
        capitals += int(TextSearch::findAll(whole.pages.at(p), p, "MATERIAL", exact).size());
    }
    // The option must make a difference in this report. If both totals were equal, a check box
    // with no effect would pass the checks below.
    QVERIFY2(anywhere > words && words > 0, qPrintable(QStringLiteral("%1 %2").arg(anywhere).arg(words)));
    QVERIFY2(anyCase > capitals, qPrintable(QStringLiteral("%1 %2").arg(anyCase).arg(capitals)));
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        auto *edit = part<QLineEdit>(preview, "E_Localiza");
        auto *found = part<QLabel>(preview, "L_Localiza");
        auto *wholeWord = part<QCheckBox>(preview, "CK_PalavraInteira");
        auto *matchCase = part<QCheckBox>(preview, "CK_Maiusculas");
        QTest::keyClick(preview.pageField(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(edit, "11");
        QTest::keyClick(edit, Qt::Key_Return);
        // The total can arrive after the first hit, so the label is polled until it reads as
        // expected.
        QTRY_COMPARE(found->text(), QStringLiteral("1 de %1").arg(anywhere));
        // Alt+T: whole words only; the count starts again.
        QTest::keyClick(edit, Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(wholeWord->isChecked());
        // Changing an option clears the result label, so the next Return starts again at 1 instead
        // of going on from the old position.
        QVERIFY(found->text().isEmpty());
        // The focus is put back into the text before Return, so that the search is started from
        // there whatever the Alt key did to the focus.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(found->text(), QStringLiteral("1 de %1").arg(words));
        QTest::keyClick(edit, Qt::Key_Return);
        // A second Return with text and options unchanged moves on to the next match.
        QTRY_COMPARE(found->text(), QStringLiteral("2 de %1").arg(words));
        // Alt+M: the case as typed.
        QTest::keyClick(edit, Qt::Key_T, Qt::AltModifier);
        // Whole words are switched off again before the case option goes on, so the final total
        // depends on case alone and can be compared with capitals.
        QTRY_VERIFY(!wholeWord->isChecked());
        QTest::keyClick(edit, Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(matchCase->isChecked());
        edit->setFocus();
        edit->setText("MATERIAL");
        QTest::keyClick(edit, Qt::Key_Return);
        // From the page shown on; of all the capitals in the report.
        if (capitals == 0)
            QTRY_COMPARE(found->text(), QString("Texto não encontrado"));
        else
            QTRY_VERIFY2(found->text().endsWith(QStringLiteral(" de %1").arg(capitals)), qPrintable(found->text()));
    });
}

// The helper functions return a list of problems, so an empty list is a pass, and the joined list
// becomes the failure message.
void TestPreview::keysAndScreenReader()
{
    Fixture f(600);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        using namespace consumo::test;
        QStringList keys;
        for (const AccessKey &k : accessKeys(&preview))
            keys << k.key;
        // The tool bar's keys stay what they were.
        for (const char *key : {"S", "I", "L", "P", "E"})
            QVERIFY2(keys.contains(QLatin1String(key)), key);
        // Checked here with the find bar and the side panel still closed, then followed by the
        // reach check with both open, where more controls compete for the same Alt keys.
        QVERIFY2(accessKeyProblems(&preview).isEmpty(), qPrintable(accessKeyProblems(&preview).join('\n')));
        QTest::keyClick(preview.pageField(), Qt::Key_F, Qt::ControlModifier);   // the find bar's keys too
        part<QToolButton>(preview, "B_Painel")->click();                           // and the panel's tabs
        QStringList problems = accessKeyReachProblems(&preview);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        problems = accessibilityProblems(&preview);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // Alt+G goes to the page field, Alt+Z to the zoom list, Alt+C to the text to find.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(preview.zoomList()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(preview.pageField()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), part<QWidget>(preview, "E_Localiza"));
    });
}

// The events that make a screen reader speak the new page are proven over
// the real accessibility bus (tests/reports/tst_screenreader).
void TestPreview::pageNumberIsAnnounced()
{
    Fixture f(600);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        PageViewer *viewer = preview.viewer();
        // Qt owns the interface and keeps it with the widget, so it is not deleted here. The same
        // pointer is read again after the page changes.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(viewer);
        const int last = preview.document()->pageCount();
        // The name is the short form and the description adds the total, so the two texts are
        // checked separately.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Página 1"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Página 1 de %1").arg(last));
        QTest::keyClick(preview.pageField(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Página %1").arg(last));
        // One arg call fills both places marked %1, which suits the last page, where number and
        // total are equal: with 12 pages the text is "Página 12 de 12".
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Página %1 de %1").arg(last));
    });
}

// Compares continuous mode with the scroll range of a single page, measured in the same window at
// the same zoom, and then follows the current page through scrolling, typing and keys.
void TestPreview::continuousScrolling()
{
    Fixture f(600);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        PageViewer *viewer = preview.viewer();
        QScrollBar *bar = viewer->verticalScrollBar();
        const int pages = preview.document()->pageCount();
        // The steps below go to page 4 by scrolling, to page 6 by typing and to page 7 with Page
        // Down, so the report has to be long enough.
        QVERIFY(pages > 5);
        // Taken before the mode changes: it is the yardstick for the longer sheet and the value
        // expected again at the end.
        const int singleRange = bar->maximum();
        auto *button = part<QToolButton>(preview, "B_Continua");
        QVERIFY(!viewer->isContinuous());
        button->click();
        QVERIFY(viewer->isContinuous());
        // A click on the button leaves the focus in the page field, so the keys sent there go on
        // working.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(preview.pageField()));
        // The sheet holds every page, one after the other, page width as before.
        QCOMPARE(viewer->zoomSetting(), PageViewer::ZoomSetting::PageWidth);
        // Distance from the top of one page to the top of the next. The full sheet is the scroll
        // range plus one viewport; less one gap it divides evenly among the pages. Ten pages of
        // 1000 pixels with gaps of 10 make 10 * 1010 + 10 = 10110, and (10110 - 10) / 10 = 1010.
        const int rowStep = (bar->maximum() + viewer->viewport()->height() - PageViewer::PageGap) / pages;
        // A lower bound for the whole sheet: it must scroll further than the pages before the last
        // one would if each were shown singly.
        QVERIFY2(bar->maximum() > (pages - 1) * singleRange, qPrintable(QString::number(bar->maximum())));
        // Scrolling down shows the next pages; the page field and the status follow.
        bar->setValue(3 * rowStep + rowStep / 2);
        // Three full rows lie above the scroll position and it points half way into the next one,
        // so page 4 is the page shown.
        QCOMPARE(viewer->absolutePageNo(), 4);
        QCOMPARE(preview.pageField()->value(), 4.0);
        QVERIFY(preview.statusLabel()->text().startsWith(QStringLiteral("Página 4 de ")));
        // Going to a page brings its top into view.
        preview.pageField()->setFocus();
        preview.pageField()->setValue(6);
        QTest::keyClick(preview.pageField(), Qt::Key_Return);
        QCOMPARE(viewer->absolutePageNo(), 6);
        QCOMPARE(viewer->pageScroll(), 0);
        // Page 6 has five rows above it, so its top is at 5 * rowStep, the same spacing that was
        // worked out from the total height.
        QCOMPARE(bar->value(), 5 * rowStep);
        // Page Down runs on through the page into the next one.
        for (int i = 0; i < 20 && viewer->absolutePageNo() == 6; ++i)
            QTest::keyClick(preview.pageField(), Qt::Key_PageDown);
        // The loop above gives up after 20 presses, so a view that did not get past page 6 fails
        // here instead of looping without end.
        QCOMPARE(viewer->absolutePageNo(), 7);
        // Ctrl+Home and Ctrl+End as before.
        QTest::keyClick(preview.pageField(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(viewer->absolutePageNo(), pages);
        QTest::keyClick(preview.pageField(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(viewer->absolutePageNo(), 1);
        QCOMPARE(bar->value(), 0);
        // Back to one page at a time.
        button->click();
        QVERIFY(!viewer->isContinuous());
        // Window size and zoom are unchanged, so leaving continuous mode has to restore exactly
        // the range measured at the start.
        QCOMPARE(bar->maximum(), singleRange);
    });
}

// In this mode the viewer moves by pairs and names them by their first page, so absolutePageNo
// goes from 1 to 3 on a single step forward.
void TestPreview::twoPages()
{
    Fixture f(600);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        PageViewer *viewer = preview.viewer();
        const int pages = preview.document()->pageCount();
        part<QToolButton>(preview, "B_DuasPaginas")->click();
        QVERIFY(viewer->isTwoPages());
        QCOMPARE(preview.statusLabel()->text(), QStringLiteral("Páginas 1 e 2 de %1").arg(pages));
        part<QToolButton>(preview, "SpeedButton5")->click();
        QCOMPARE(viewer->absolutePageNo(), 3);
        QCOMPARE(preview.statusLabel()->text(), QStringLiteral("Páginas 3 e 4 de %1").arg(pages));
        // Whole page: both pages of the pair in the view.
        chooseZoom(preview, "Página Inteira");
        // With no range on either bar the whole pair fits the view; one page too many in width or
        // height would leave something to scroll.
        QVERIFY(viewer->horizontalScrollBar()->maximum() == 0);
        QVERIFY(viewer->verticalScrollBar()->maximum() == 0);
        // With continuous scrolling, the pairs one after the other.
        part<QToolButton>(preview, "B_Continua")->click();
        QVERIFY(viewer->verticalScrollBar()->maximum() > 0);
        // Switching on continuous scrolling keeps the pair that was showing, and the button for
        // the previous page then goes back a full pair, from 3 to 1.
        QCOMPARE(viewer->absolutePageNo(), 3);
        part<QToolButton>(preview, "SpeedButton4")->click();
        QCOMPARE(viewer->absolutePageNo(), 1);
        QCOMPARE(viewer->verticalScrollBar()->value(), 0);
    });
}

// Takes B_Sair as the model for icon size, height and position, then counts coloured pixels in the
// icons. The window is built but not opened.
void TestPreview::exportIconLooksEnabled()
{
    TF_Preview preview;
    auto *exporta = part<QToolButton>(preview, "B_Exporta");
    auto *sair = part<QToolButton>(preview, "B_Sair");
    const QSize size = exporta->iconSize();
    QCOMPARE(size, sair->iconSize());
    for (const char *name : {"B_Exporta", "B_Continua", "B_DuasPaginas"}) {
        auto *button = part<QToolButton>(preview, name);
        QCOMPARE(button->iconSize(), size);
        QCOMPARE(button->height(), sair->height());
        QCOMPARE(button->y(), sair->y());
        // The button may not be narrower than the size its content asks for, or the caption would
        // be cut.
        QVERIFY2(button->width() >= button->sizeHint().width(), name);   // the caption whole
        // Drawn full size and in colour, as the icon of an enabled command is.
        const QImage image = button->icon().pixmap(size, QIcon::Normal).toImage();
        QCOMPARE(image.size(), size);
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts when it is nearly opaque and clearly coloured, on scales that end
                // at 255. Grey has saturation 0. A red of (200, 100, 100) has 255 * 100 / 200 =
                // 127 and counts, while (200, 150, 150) has 63 and does not.
                coloured += c.alpha() > 200 && c.hsvSaturation() > 100 ? 1 : 0;
            }
        }
        // More than ten such pixels are needed, so a few tinted ones at the edge of a grey drawing
        // do not pass for colour.
        QVERIFY2(coloured > 10, name);
    }
}

// Checks the window as constructed, before any report is given to it: names, captions, hints,
// sizes, zoom items, menu and tab order. The object names matter because the other tests find
// widgets by them.
void TestPreview::components()
{
    TF_Preview preview;
    QCOMPARE(preview.windowTitle(), QString("Visualização"));
    QCOMPARE(preview.size(), QSize(979, 692));
    QCOMPARE(part<QWidget>(preview, "ToolBar1")->maximumHeight(), 55);
    // An empty text means that the caption is not compared, as for the four buttons that move
    // between pages.
    struct Button { const char *name; QString text; QString hint; };
    for (const Button &b : {Button{"B_Sair", "&Sair", "Fechar a janela"},
                            Button{"B_Imprime", "&Imprime", "Imprimir o relatório"},
                            Button{"B_Exporta", "&Exportar", "Exportar o relatório para PDF, CSV ou XLSX (Ctrl+E)"},
                            Button{"SpeedButton3", "", "Primeira página"},
                            Button{"SpeedButton4", "", "Página anterior"},
                            Button{"SpeedButton5", "", "Próxima página"},
                            Button{"SpeedButton6", "", "Última página"}}) {
        auto *button = part<QToolButton>(preview, b.name);
        QCOMPARE(button->toolTip(), b.hint);
        if (!b.text.isEmpty())
            QCOMPARE(button->text(), b.text);
    }
    QCOMPARE(part<QWidget>(preview, "SpeedButton3")->size(), QSize(25, 25));
    QCOMPARE(part<QWidget>(preview, "B_Sair")->size(), QSize(65, 50));
    // The result is not used: the assertion inside part is the check that each of these widgets
    // exists.
    for (const char *name : {"Panel4", "Panel2", "Panel3", "ToolButton7", "Panel1"})
        part<QWidget>(preview, name);
    QCOMPARE(part<QWidget>(preview, "Panel1")->maximumHeight(), 15);
    TNumEdit *field = preview.pageField();
    QCOMPARE(field->objectName(), QString("NumEdit1"));
    QCOMPARE(field->toolTip(), QString("Ir para a página ..."));
    QCOMPARE(field->decimals(), 0);
    QVERIFY(field->showSeparator());
    QCOMPARE(field->value(), 1.0);
    QCOMPARE(field->alignment(), Qt::AlignCenter);
    QCOMPARE(field->font().pixelSize(), 13);
    QVERIFY(field->font().bold());
    QCOMPARE(preview.zoomList()->objectName(), QString("AdrockComboBox1"));
    QVERIFY(!preview.zoomList()->isEditable());
    QStringList items;
    for (int i = 0; i < preview.zoomList()->count(); ++i)
        items << preview.zoomList()->itemText(i);
    // Order counts here as well as wording, because the whole list is compared in one step.
    QCOMPARE(items, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%",
                                 "75%", "100%", "150%"}));
    QCOMPARE(preview.viewer()->objectName(), QString("ppViewer1"));
    QCOMPARE(preview.statusLabel()->objectName(), QString("L_Status"));
    QCOMPARE(preview.statusLabel()->text(), QString("..."));
    QVERIFY(preview.statusLabel()->font().bold());
    QStringList menu;
    // Each action is flattened to "object name, caption, shortcut" with blanks between, and a
    // separator to "-", so one comparison covers order, names and keys together. The shortcut text
    // is Qt's portable form, which does not change with the language.
    for (const QAction *a : preview.popupMenu()->actions())
        menu << (a->isSeparator() ? QString("-") : a->objectName() + " " + a->text() + " " + a->shortcut().toString());
    QCOMPARE(menu, (QStringList{"Imprime1 Imprime Ctrl+P", "Exportar1 Exportar... Ctrl+E", "-",
                                "Irparapgina1 Ir para página ... Ctrl+G",
                                "Zoom1 Zoom Ctrl+Z", "-", "Sair1 Sair Esc"}));
    QCOMPARE(preview.popupMenu()->objectName(), QString("PopupMenu1"));
    // The page field comes first in the tab order.
    QWidget *first = preview.nextInFocusChain();
    while (first != &preview && !(first->focusPolicy() & Qt::TabFocus))
        first = first->nextInFocusChain();
    QCOMPARE(first, static_cast<QWidget *>(field));
}

// What a user finds after opening, before touching anything: window state, page, zoom, focus,
// status text and the number of print events.
void TestPreview::stateOnOpen()
{
    Fixture f(600);
    // Counted on a separate report, which is why printEvents of f is still 0 when the window opens
    // and can be expected to be 1 afterwards.
    const int pages = f.pageCount();
    QVERIFY(pages > 5);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        QVERIFY(preview.Executed());
        QVERIFY(preview.windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(preview.viewer()->absolutePageNo(), 1);
        QCOMPARE(preview.viewer()->zoomSetting(), PageViewer::ZoomSetting::PageWidth);
        QCOMPARE(preview.zoomList()->currentText(), QString("Largura da Página"));
        QCOMPARE(preview.pageField()->value(), 1.0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(preview.pageField()));
        QCOMPARE(preview.statusLabel()->text(), QStringLiteral("Página 1 de %1").arg(pages));
        QCOMPARE(f.printEvents, 1);
        const QWidget *toolBar = part<QWidget>(preview, "ToolBar1");
        QCOMPARE(toolBar->geometry(), QRect(0, 0, preview.width(), 55));
        // The line is 2 pixels high and starts at 53, so it ends level with the tool bar's lower
        // edge at 55.
        QCOMPARE(part<QWidget>(preview, "Bevel_ToolBar")->geometry(), QRect(0, 53, preview.width(), 2));
        // Page width: the page and its gaps fill the viewer's width.
        const QScrollBar *h = preview.viewer()->horizontalScrollBar();
        QCOMPARE(h->maximum(), 0);
        QVERIFY(preview.viewer()->verticalScrollBar()->maximum() > 0);
        // Polled, since the stop button may still be showing for a moment after the document
        // reports that it is complete.
        QTRY_VERIFY(!part<QWidget>(preview, "B_Interrompe")->isVisible());
        // Entering the field again generates nothing more.
        preview.zoomList()->setFocus();
        preview.pageField()->setFocus();
        QCOMPARE(f.printEvents, 1);
    });
}

// Follows the status text through its three forms: the count still growing, the count stopped, and
// the pages there are. The scenario starts without waiting for the document to be complete, as its
// checks need the count to be running.
void TestPreview::pageCountGrowsAndEscStopsIt()
{
    Fixture f(40000); // hundreds of pages: the count is still running when the scenario starts
    TF_Preview preview;
    // Connected before the window opens, so that the first status text is on record even if the
    // label has moved on by the time the scenario looks.
    QSignalSpy statuses(preview.viewer(), &PageViewer::statusChanged);
    runPreview(preview, f.report, [&] {
        QTRY_VERIFY(preview.Executed());
        PagedDocument *doc = preview.document();
        QVERIFY(!doc->isComplete());
        QVERIFY(part<QWidget>(preview, "B_Interrompe")->isVisible());
        // The ellipsis marks a total that is not final yet; it is missing once the count is
        // complete, as in stateOnOpen.
        QCOMPARE(statuses.first().at(0).toString(), QStringLiteral("Página 1 de 1…"));
        // Waiting here runs the event loop, which lets the layout go on and the count grow past 1.
        QTRY_VERIFY(doc->pageCount() > 1);
        QVERIFY(!doc->isComplete());
        QCOMPARE(preview.statusLabel()->text(), QStringLiteral("Página 1 de %1…").arg(doc->pageCount()));
        // Esc stops the count and leaves the window open with the pages so far.
        QTest::keyClick(preview.pageField(), Qt::Key_Escape);
        QVERIFY(preview.isVisible());
        QVERIFY(doc->wasCancelled());
        // Read after Esc, when the count stands still, so the status text and the jump to the last
        // page can be compared with the same number.
        const int pages = doc->pageCount();
        QCOMPARE(preview.statusLabel()->text(),
                 QStringLiteral("Página 1 de %1 (paginação interrompida)").arg(pages));
        QVERIFY(!part<QWidget>(preview, "B_Interrompe")->isVisible());
        QTest::keyClick(preview.pageField(), Qt::Key_End, Qt::ControlModifier);
        // Ctrl+End goes to the last page laid out so far, so a stopped document can still be paged
        // through like a complete one.
        QCOMPARE(preview.viewer()->absolutePageNo(), pages);
        QCOMPARE(preview.pageField()->value(), double(pages));
        // Now Esc closes the window.
        QTest::keyClick(preview.pageField(), Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
    }, false);
    // Neither the stop nor the move to the last page ran the report a second time.
    QCOMPARE(f.printEvents, 1);
}

// Closing must work while pages are still being laid out. That Execute then returns and lets go of
// the document is checked by runPreview once the scenario is over.
void TestPreview::closeBoxWhileCountingEndsExecute()
{
    Fixture f(40000);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        QTRY_VERIFY(preview.Executed());
        // Makes sure the close really falls into the running layout; with the layout finished this
        // test would show nothing new.
        QVERIFY(preview.document()->isLayingOut());
        QVERIFY(preview.close()); // what the window's close box does
    }, false);
}

void TestPreview::keysInThePageField_data()
{
    QTest::addColumn<int>("startPage");      // -1: the last page
    QTest::addColumn<QString>("startV");     // top, middle, bottom
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expectedPage");   // -1: the last page
    QTest::addColumn<QString>("expectedV");  // top, bottom, or start±n increments
    QTest::addColumn<int>("expectedH");      // horizontal increments from 0

    // Keys and modifiers are held as plain int, because the columns are int and QTest insists on
    // the exact type for each value streamed in.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // With no page before it, Page Up still goes to the bottom, but of the same page. The next row
    // shows the ordinary case, from the top of page 3 to the bottom of page 2.
    QTest::newRow("Page Up at the top of the first page") << 1 << "top" << int(Qt::Key_PageUp) << none << 1 << "bottom" << 0;
    QTest::newRow("Page Up at the top of page 3") << 3 << "top" << int(Qt::Key_PageUp) << none << 2 << "bottom" << 0;
    // Inside a page, Page Up and Page Down move by ten single steps and stay on the page.
    QTest::newRow("Page Up inside a page") << 2 << "bottom" << int(Qt::Key_PageUp) << none << 2 << "start-10" << 0;
    // The mirror image of the first row: at the very end there is no page to go on to, so Page
    // Down returns to the top of the last page.
    QTest::newRow("Page Down at the bottom of the last page") << -1 << "bottom" << int(Qt::Key_PageDown) << none << -1 << "top" << 0;
    QTest::newRow("Page Down at the bottom of page 1") << 1 << "bottom" << int(Qt::Key_PageDown) << none << 2 << "top" << 0;
    QTest::newRow("Page Down inside a page") << 2 << "top" << int(Qt::Key_PageDown) << none << 2 << "start+10" << 0;
    // Ctrl alone goes to another page and arrives at its top, even for End. With Shift added, or
    // without Ctrl, End and Home move within the page shown.
    QTest::newRow("Ctrl+End") << 1 << "top" << int(Qt::Key_End) << ctrl << -1 << "top" << 0;
    QTest::newRow("Ctrl+Shift+End") << 1 << "top" << int(Qt::Key_End) << ctrlShift << 1 << "bottom" << 0;
    QTest::newRow("End") << 2 << "top" << int(Qt::Key_End) << none << 2 << "bottom" << 0;
    QTest::newRow("Ctrl+Home") << 4 << "middle" << int(Qt::Key_Home) << ctrl << 1 << "top" << 0;
    QTest::newRow("Ctrl+Shift+Home") << 4 << "middle" << int(Qt::Key_Home) << ctrlShift << 4 << "top" << 0;
    QTest::newRow("Home") << 3 << "bottom" << int(Qt::Key_Home) << none << 3 << "top" << 0;
    QTest::newRow("Down") << 2 << "top" << int(Qt::Key_Down) << none << 2 << "start+1" << 0;
    QTest::newRow("Up") << 2 << "bottom" << int(Qt::Key_Up) << none << 2 << "start-1" << 0;
    QTest::newRow("Right") << 2 << "top" << int(Qt::Key_Right) << none << 2 << "top" << 1;
    // Already at the left edge, so the bar stays at 0 and the page does not change.
    QTest::newRow("Left at the left edge") << 2 << "top" << int(Qt::Key_Left) << none << 2 << "top" << 0;
}

// Puts the viewer at the page and height the row asks for, sends one key to the page field and
// checks page, field and both scroll bars.
void TestPreview::keysInThePageField()
{
    QFETCH(int, startPage);
    QFETCH(QString, startV);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expectedPage);
    QFETCH(QString, expectedV);
    QFETCH(int, expectedH);

    Fixture f(600);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        PageViewer *viewer = preview.viewer();
        const int last = preview.document()->pageCount();
        chooseZoom(preview, "150%"); // wider than the window: both bars move
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(preview.pageField()));
        viewer->gotoPage(startPage < 0 ? last : startPage);
        QScrollBar *v = viewer->verticalScrollBar();
        QScrollBar *h = viewer->horizontalScrollBar();
        // Ten steps from either end must not run into the other end. The bar would stop at its
        // limit there, and the expected "start+10" or "start-10" would not be reached.
        QVERIFY(v->maximum() > 20 * v->singleStep());
        QVERIFY(h->maximum() > h->singleStep());
        v->setValue(scrollValue(startV, v, 0));
        h->setValue(0);
        // Read back from the bar and not taken from the table, so it is the position the bar
        // really accepted.
        const int start = v->value();

        QTest::keyClick(preview.pageField(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        const int page = expectedPage < 0 ? last : expectedPage;
        QCOMPARE(viewer->absolutePageNo(), page);
        QCOMPARE(preview.pageField()->value(), double(page));
        // Worked out after the key, so "bottom" refers to the range of the page now showing, which
        // matters when the key changed the page.
        QCOMPARE(v->value(), scrollValue(expectedV, v, start));
        QCOMPARE(h->value(), expectedH * h->singleStep());
        QVERIFY(preview.isVisible());
    });
}

// An action is a list of steps split at ", ", and a step made of button names is split again at
// blanks. "SpeedButton5 SpeedButton5 SpeedButton3" is thus one step with three clicks: page 2,
// page 3, then page 1.
void TestPreview::goToPage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected"); // -1: the last page, -2: the one before
    QTest::addColumn<QString>("note"); // what the status bar adds to "Página n de m"

    QTest::newRow("typed, Enter") << "type 3, Enter" << 3 << "";
    QTest::newRow("typed, leaving the field") << "type 4, leave" << 4 << "";
    // A number past the end leads to the last page, and the status text adds which page was asked
    // for.
    QTest::newRow("typed beyond the last page") << "type 999, Enter" << -1 << " (o relatório não tem a página 999)";
    QTest::newRow("typed beyond the last, leaving the field") << "type 998, leave" << -1 << " (o relatório não tem a página 998)";
    // The note belongs to the failed request: moving on by a button removes it, and the page is
    // the one before the last.
    QTest::newRow("typed beyond the last, then back one page") << "type 999, Enter, SpeedButton4" << -2 << "";
    // Here the page does not change at all, since the last one is already showing, and the note
    // still has to appear.
    QTest::newRow("typed beyond the last from the last") << "SpeedButton6, type 999, Enter" << -1 << " (o relatório não tem a página 999)";
    // At the low end the same rule applies: 0 leads to page 1, with the note naming page 0.
    QTest::newRow("typed 0") << "type 0, Enter" << 1 << " (o relatório não tem a página 0)";
    QTest::newRow("typed the last page") << "type last, Enter" << -1 << "";
    QTest::newRow("Ctrl+A selects, typing replaces") << "type 2, Ctrl+A, type 5, Enter" << 5 << "";
    QTest::newRow("next page button") << "SpeedButton5" << 2 << "";
    QTest::newRow("last page button") << "SpeedButton6" << -1 << "";
    QTest::newRow("previous page button") << "SpeedButton6 SpeedButton4" << -2 << "";
    QTest::newRow("first page button") << "SpeedButton5 SpeedButton5 SpeedButton3" << 1 << "";
    QTest::newRow("Ctrl+G, typed, Enter") << "Ctrl+G, type 2, Enter" << 2 << "";
}

void TestPreview::goToPage()
{
    QFETCH(QString, action);
    QFETCH(int, expected);
    QFETCH(QString, note);
    Fixture f(600);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        TNumEdit *field = preview.pageField();
        const int last = preview.document()->pageCount();
        // The upper and lower limits keep the table valid: pages 2 to 5 exist and lie before the
        // last, while 998 and 999 lie beyond it.
        QVERIFY(last > 5 && last < 50);
        for (const QString &step : action.split(", ")) {
            if (step == "type last") {
                QTest::keyClicks(field, QString::number(last));
            } else if (step.startsWith("type ")) {
                // No step clears the field first, so a row like "type 3" also relies on typed
                // digits replacing the page number already there.
                QTest::keyClicks(field, step.mid(5));
            } else if (step == "Enter") {
                QTest::keyClick(field, Qt::Key_Return);
            } else if (step == "Ctrl+A") {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QCOMPARE(field->selectedText(), field->text());
            } else if (step == "leave") {
                QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier); // Zoom1: the focus goes to the zoom list
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(preview.zoomList()));
            } else if (step == "Ctrl+G") {
                // The focus is moved away from the field first; otherwise the check after Ctrl+G
                // would hold without the key doing anything.
                preview.zoomList()->setFocus();
                QTest::keyClick(preview.zoomList(), Qt::Key_G, Qt::ControlModifier);
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
            } else {
                for (const QString &button : step.split(' '))
                    part<QToolButton>(preview, qPrintable(button))->click();
            }
        }
        // Resolves the two markers of the table: with 14 pages, -1 stands for page 14 and -2 for
        // page 13.
        const int page = expected == -1 ? last : expected == -2 ? last - 1 : expected;
        QCOMPARE(preview.viewer()->absolutePageNo(), page);
        QCOMPARE(field->value(), double(page));
        // With an empty note this is an exact match, so a note left over in the status text makes
        // the row fail.
        QCOMPARE(preview.statusLabel()->text(), QStringLiteral("Página %1 de %2").arg(page).arg(last) + note);
    });
}

void TestPreview::zoomItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("percentage"); // 0: follows the window

    const int width = int(PageViewer::ZoomSetting::PageWidth);
    const int whole = int(PageViewer::ZoomSetting::WholePage);
    const int percent = int(PageViewer::ZoomSetting::Percentage);
    QTest::newRow("page width") << "Largura da Página" << width << 0;
    QTest::newRow("whole page") << "Página Inteira" << whole << 0;
    QTest::newRow("normal size") << "Tamanho Normal" << percent << 100;
    // The row name uses printf rules, where %% prints one percent sign. In the item text the %
    // after %1 has no digit behind it and stays as it is, so 10 gives "10%" in both.
    for (int p : {10, 25, 50, 75, 100, 150})
        QTest::addRow("%d%%", p) << QStringLiteral("%1%").arg(p) << percent << p;
}

// Chooses each item of the list in turn and checks the viewer's setting, the return of the focus
// to the page field and, for the two settings that follow the window, that the page fits.
void TestPreview::zoomItems()
{
    QFETCH(QString, item);
    QFETCH(int, setting);
    QFETCH(int, percentage);
    Fixture f(100);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        PageViewer *viewer = preview.viewer();
        // Page width is the setting on opening, so choosing it straight away would prove nothing.
        // Starting from 10% makes it a real change.
        chooseZoom(preview, "10%"); // away from the start
        QTest::keyClick(preview.pageField(), Qt::Key_Z, Qt::ControlModifier); // Zoom1
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(preview.zoomList()));
        chooseZoom(preview, item);
        QCOMPARE(int(viewer->zoomSetting()), setting);
        if (percentage > 0)
            QCOMPARE(viewer->zoomPercentage(), percentage);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(preview.pageField()));
        const QSize view = viewer->viewport()->size();
        if (setting == int(PageViewer::ZoomSetting::WholePage)) {
            QCOMPARE(viewer->verticalScrollBar()->maximum(), 0);
            QCOMPARE(viewer->horizontalScrollBar()->maximum(), 0);
        } else if (setting == int(PageViewer::ZoomSetting::PageWidth)) {
            QCOMPARE(viewer->horizontalScrollBar()->maximum(), 0);
            // The width of 210 mm becomes pixels through 25.4 mm to the inch, and 60 pixels are
            // taken off the view. At 96 dpi the page is about 793.7 pixels wide, so a view of 854
            // gives 794 / 793.7, or 100 percent. One percent either way is allowed for rounding.
            QVERIFY(qAbs(viewer->zoomPercentage() - qRound((view.width() - 60) / (210 / 25.4 * viewer->logicalDpiX()) * 100)) <= 1);
        }
    });
}

// Printing generates the report again instead of sending the pages on screen. The user line shows
// this, as it carries the number of the pass.
void TestPreview::printFromPreviewRaisesPrintEventAgain()
{
    Fixture f(300);
    QTemporaryDir dir;
    const QString path = dir.filePath("previa.pdf");
    TF_Preview preview;
    // The printer is pointed at a PDF file before the window opens, so accepting the dialog writes
    // a file that the test can read back.
    preview.printer().setOutputFormat(QPrinter::PdfFormat);
    preview.printer().setOutputFileName(path);
    bool sawDialog = false;
    runPreview(preview, f.report, [&] {
        QCOMPARE(f.printEvents, 1);
        // Registered before the key is sent, because the print dialog holds up the key click until
        // it is closed. The preview is named as the exception since it is a modal window itself.
        consumo::test::whenModalOtherThan(&preview, consumo::test::acceptPrintDialog(sawDialog));
        QTest::keyClick(preview.pageField(), Qt::Key_P, Qt::ControlModifier); // Imprime1: a click on B_Imprime
        // Without this check a print run that skipped the dialog would go unnoticed.
        QVERIFY(sawDialog);
        QCOMPARE(f.printEvents, 2);
        QVERIFY(preview.isVisible());
    });
    const QString text = pdfText(path);
    // The extracted text has one form feed for each page, so their number must equal the page
    // count of a fresh report with the same rows.
    QCOMPARE(text.count('\f'), Fixture(300).pageCount());
    QVERIFY2(text.contains("Usuário: passada 2"), qPrintable(text.left(2000)));
    // The first pass is the one shown on screen, so its user line must not turn up in the printed
    // file.
    QVERIFY(!text.contains("Usuário: passada 1"));
}

void TestPreview::unreadablePageNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("message");
    // The largest 32-bit integer is 2147483647, so 3e9 does not fit and is reported with the
    // digits written out.
    QTest::newRow("beyond the integer range") << 3e9 << "'3000000000' não é um valor inteiro válido";
    QTest::newRow("exponent form") << 1e15 << "'1E15' não é um valor inteiro válido";
}

// A value that cannot become a page number must give one message and leave both the window and the
// current page as they were.
void TestPreview::unreadablePageNumber()
{
    QFETCH(double, value);
    QFETCH(QString, message);
    Fixture f(300);
    CapturedMessages captured;
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        // Page 2 and not 1, so that staying put can be told apart from falling back to the first
        // page.
        preview.viewer()->gotoPage(2);
        // Set from code, so the value reaches the field whatever limits typing has.
        preview.pageField()->setValue(value);
        QTest::keyClick(preview.pageField(), Qt::Key_Return);
        // Comparing the whole list also shows that the message appears once and nothing else is
        // reported.
        QCOMPARE(captured.messages, QStringList{message});
        QVERIFY(preview.isVisible());
        QCOMPARE(preview.viewer()->absolutePageNo(), 2);
    });
}

// An exception from the print event ends as a message to the user. The window stays open with no
// page and can still be closed by its own button.
void TestPreview::failingPrintEvent()
{
    Fixture f(300);
    // Takes the place of the event set by the fixture, so the user line is not written and
    // printEvents stays at 0.
    f.report.setBeforePrint([](Report &) { throw ModuleError("Usuário atual não encontrado"); });
    CapturedMessages captured;
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        QTRY_COMPARE(captured.messages, QStringList{"Usuário atual não encontrado"});
        QVERIFY(preview.isVisible());
        QVERIFY(!preview.Executed());
        // Page number 0 means that no page is shown, matching the "..." that the status label has
        // before a report is loaded.
        QCOMPARE(preview.viewer()->absolutePageNo(), 0);
        QCOMPARE(preview.statusLabel()->text(), QString("..."));
        part<QToolButton>(preview, "B_Sair")->click();
        QVERIFY(!preview.isVisible());
    }, false);
}

// Builds the list of hits independently, in the order the search gives them, and then steps
// through the find bar expecting the same pages and totals.
void TestPreview::findBar()
{
    Fixture f(2000);
    Fixture copy(2000);
    const PageDocument whole = copy.report.generate();
    const QString text = "material 11";
    QList<TextSearch::Hit> hits;
    // findNext takes the previous hit and goes on from there; an invalid hit marks the end of the
    // report and stops the loop.
    for (TextSearch::Hit h = TextSearch::findFirst(whole, text); h.isValid(); h = TextSearch::findNext(whole, text, h))
        hits << h;
    // Hits 0 to 3 are visited below, so at least four are needed.
    QVERIFY(hits.size() > 3);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        auto *bar = part<QFrame>(preview, "Panel_Localiza");
        auto *edit = part<QLineEdit>(preview, "E_Localiza");
        auto *found = part<QLabel>(preview, "L_Localiza");
        QVERIFY(!bar->isVisible());
        QTest::keyClick(preview.pageField(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
        // One line high: the page keeps the rest of the window.
        QTRY_COMPARE(bar->geometry().bottom() + 1, part<QWidget>(preview, "Panel1")->geometry().top());
        // Allows the height of the edit, the frame above and below, and 6 pixels more. An edit of
        // 24 pixels in a frame of 1 gives a limit of 24 + 2 + 6 = 32.
        QVERIFY2(bar->height() <= edit->height() + 2 * bar->frameWidth() + 6, qPrintable(QString::number(bar->height())));
        // Typed in capitals while the expected hits come from the small letters, so this also
        // shows that case is ignored by default.
        QTest::keyClicks(edit, "MATERIAL 11");
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(found->text(), QStringLiteral("1 de %1").arg(hits.size()));
        // A hit counts its pages from 0 and the viewer from 1, hence the + 1 wherever the two are
        // compared.
        QCOMPARE(preview.viewer()->absolutePageNo(), hits.at(0).page + 1);
        QCOMPARE(preview.pageField()->value(), double(hits.at(0).page + 1));
        for (int i = 1; i < 4; ++i) {
            QTest::keyClick(edit, Qt::Key_F3);
            // Which occurrence of how many, once the pages are counted.
            QTRY_COMPARE(found->text(), QStringLiteral("%1 de %2").arg(i + 1).arg(hits.size()));
            QCOMPARE(preview.viewer()->absolutePageNo(), hits.at(i).page + 1);
        }
        QTest::keyClick(edit, Qt::Key_F3, Qt::ShiftModifier);
        // The loop ended on the hit at index 3, so one step back leads to index 2.
        QTRY_COMPARE(preview.viewer()->absolutePageNo(), hits.at(2).page + 1);
        // A text nowhere in the report.
        edit->selectAll();
        QTest::keyClicks(edit, "xyzzy");
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(found->text(), QString("Texto não encontrado"));
        // Esc closes the bar, not the window.
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(preview.isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(preview.pageField()));
    });
}

// The outline is compared with one generated separately, and clicks in both tabs are checked by
// the page that the viewer then shows.
void TestPreview::sidePanel()
{
    Fixture f(600);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        auto *panel = part<QTabWidget>(preview, "Tabs_Painel");
        auto *tree = part<QTreeView>(preview, "TV_Estrutura");
        auto *thumbnails = part<QListView>(preview, "LV_Miniaturas");
        const int pages = preview.document()->pageCount();
        QVERIFY(!panel->isVisible());
        part<QToolButton>(preview, "B_Painel")->click();
        QVERIFY(panel->isVisible());

        // Outline: a node per page, the groups that start on a page under it.
        Fixture copy(600);
        // Index 2 is the third page, the same one that page3 refers to in the tree.
        const OutlineNode expected = copy.report.generate().outline.at(2);
        // The first and the last group are clicked further down, so there must be two different
        // ones.
        QVERIFY(expected.children.size() > 1);
        QAbstractItemModel *outline = tree->model();
        QCOMPARE(outline->rowCount(), pages);
        const QModelIndex page3 = outline->index(2, 0);
        QCOMPARE(page3.data().toString(), QString("Página 3"));
        tree->expand(page3);
        QCOMPARE(outline->rowCount(page3), int(expected.children.size()));
        for (int i = 0; i < expected.children.size(); ++i) {
            QCOMPARE(outline->index(i, 0, page3).data().toString(), expected.children.at(i).title);
            QCOMPARE(outline->index(i, 0, page3).parent(), page3);
        }
        // A click on a group shows its page, scrolled to where the group starts.
        QScrollBar *v = preview.viewer()->verticalScrollBar();
        // The entry is scrolled into view first, because visualRect gives its place in the
        // viewport and a click outside the visible part would miss it. The result is the scroll
        // position after the click.
        auto click = [&](const QModelIndex &index) {
            tree->scrollTo(index);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
            return v->value();
        };
        const int high = click(outline->index(0, 0, page3));
        QCOMPARE(preview.viewer()->absolutePageNo(), 3);
        QCOMPARE(preview.pageField()->value(), 3.0);
        const int low = click(outline->index(int(expected.children.size()) - 1, 0, page3));
        QVERIFY(expected.children.last().top > expected.children.first().top);
        // A group further down the page must scroll further. If the page ends before its top can
        // reach the upper edge, the bar stops at its maximum, and that counts too.
        QVERIFY(low > high || low == v->maximum());

        // Thumbnails: a picture per page; a click shows that page.
        panel->setCurrentIndex(1);
        QCOMPARE(thumbnails->model()->rowCount(), pages);
        const QModelIndex fifth = thumbnails->model()->index(4, 0);
        // The picture is asked for through the model, so a thumbnail that was not drawn shows up
        // as a null image.
        QVERIFY(!fifth.data(Qt::DecorationRole).value<QImage>().isNull());
        thumbnails->scrollTo(fifth);
        QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, {}, thumbnails->visualRect(fifth).center());
        QCOMPARE(preview.viewer()->absolutePageNo(), 5);

        part<QToolButton>(preview, "B_Painel")->click();
        QVERIFY(!panel->isVisible());
    });
}

void TestPreview::outlineMarksThePageAndShowsWholeEntries()
{
    Fixture f(600);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        auto *tree = part<QTreeView>(preview, "TV_Estrutura");
        QAbstractItemModel *outline = tree->model();
        part<QToolButton>(preview, "B_Painel")->click();
        auto *splitter = part<QSplitter>(preview, "Splitter1");
        // The narrow width is needed for the tool tip checks at the end, which depend on an entry
        // that does not fit.
        splitter->setSizes({150, splitter->width() - 150}); // as narrow as the panel gets
        // Takes a row of the outline, counted from 0, so bold(0) asks about page 1.
        auto bold = [&](int page) { return outline->index(page, 0).data(Qt::FontRole).value<QFont>().bold(); };

        // The page shown is the current entry, in bold; moving on moves the mark.
        QCOMPARE(tree->currentIndex(), outline->index(0, 0));
        QVERIFY(bold(0));
        part<QToolButton>(preview, "SpeedButton5")->click();
        QCOMPARE(tree->currentIndex(), outline->index(1, 0));
        QVERIFY(bold(1));
        QVERIFY(!bold(0));
        QTest::keyClick(preview.pageField(), Qt::Key_End, Qt::ControlModifier);
        const QModelIndex last = outline->index(outline->rowCount() - 1, 0);
        QCOMPARE(tree->currentIndex(), last);
        // The current entry must also be in sight: after a jump to the end the tree has to scroll
        // along with it.
        QVERIFY(tree->visualRect(last).intersects(tree->viewport()->rect()));

        // A group picked on a page stays picked while that page shows.
        const QModelIndex page3 = outline->index(2, 0);
        // Goes down from page 3 to the last child on each level until there are no more children.
        // Each node is expanded on the way, since an entry under a closed node has no place on
        // screen to click.
        QModelIndex deepest = page3;
        for (tree->expand(deepest); outline->rowCount(deepest) > 0; tree->expand(deepest))
            deepest = outline->index(outline->rowCount(deepest) - 1, 0, deepest);
        // Fails if page 3 had no children, in which case the page and the group picked would be
        // the same entry.
        QVERIFY(deepest.parent().isValid());
        tree->scrollTo(deepest);
        // Clicks the middle of the visible part. The entry can be wider than the panel, so the
        // middle of its full rectangle might lie outside the viewport.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualRect(deepest).intersected(tree->viewport()->rect()).center());
        QCOMPARE(preview.viewer()->absolutePageNo(), 3);
        // The mark must stay on the group: the viewer reporting page 3 may not move it back up to
        // the entry of the page.
        QCOMPARE(tree->currentIndex(), deepest);

        // Entries are whole: the column is as wide as the widest, the panel scrolls.
        std::function<void(const QModelIndex &)> whole = [&](const QModelIndex &index) {
            for (int row = 0; row < outline->rowCount(index); ++row) {
                const QModelIndex child = outline->index(row, 0, index);
                const QString text = child.data().toString();
                QVERIFY2(tree->visualRect(child).width() >= tree->fontMetrics().horizontalAdvance(text), qPrintable(text));
                whole(child);
            }
        };
        whole(page3);
        const QString title = deepest.data().toString();
        const QRect cell = tree->visualRect(deepest);
        // A condition for the tool tip check: the title has to run past the edge of the panel, or
        // there would be no reason for a tip to appear.
        QVERIFY2(cell.left() + tree->fontMetrics().horizontalAdvance(title) > tree->viewport()->width(),
                 "the fixture's entry fits the narrow panel");
        // Where the panel's edge cuts an entry, a tool tip shows it whole; nowhere else.
        auto tip = [&](const QModelIndex &index) {
            const QPoint at = tree->visualRect(index).intersected(tree->viewport()->rect()).center();
            // The event is sent straight to the viewport, so the test depends neither on the mouse
            // pointer nor on the delay before a tip.
            QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &help);
        };
        tip(deepest);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), title);
        tip(page3);
        // Polled because Qt may take a moment to hide a tip. The short entry of the page fits the
        // panel, so the old tip has to go and no other may follow.
        QTRY_VERIFY(!QToolTip::isVisible());
    });
}

void TestPreview::escClosesTheOpenPopupFirst_data()
{
    QTest::addColumn<QString>("popup");
    QTest::newRow("zoom list") << "zoom list";
    QTest::newRow("context menu") << "context menu";
}

// Opens one of the two pop-ups and presses Esc twice: the first has to close the pop-up alone, the
// second the window.
void TestPreview::escClosesTheOpenPopupFirst()
{
    QFETCH(QString, popup);
    Fixture f(100);
    TF_Preview preview;
    runPreview(preview, f.report, [&] {
        QWidget *open = nullptr;
        if (popup == "zoom list") {
            QTest::keyClick(preview.pageField(), Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(preview.zoomList(), Qt::Key_Down, Qt::AltModifier);
            // The list of a combo box opens in a window of its own, so the pop-up is the window
            // around the view and not the combo box.
            open = preview.zoomList()->view()->window();
        } else {
            preview.popupMenu()->popup(preview.viewer()->mapToGlobal(QPoint(50, 50)));
            open = preview.popupMenu();
        }
        QTRY_VERIFY(open->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), open);
        QTest::keyClick(keyboardTarget(), Qt::Key_Escape);
        QTRY_VERIFY(!open->isVisible());
        QVERIFY(preview.isVisible());
        // Esc leaves the list without choosing, so the zoom stays at the setting it opened with.
        QCOMPARE(preview.zoomList()->currentText(), QString("Largura da Página"));
        // The next Esc is the window's own.
        QTest::keyClick(keyboardTarget(), Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
    });
}

// Supplies a main function that creates the application object and runs the slots. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
