// Pages on demand: the paged document, the page stream and pages laid out
// again from their checkpoints give, item by item, the pages of a whole
// generation; cancelling keeps a usable document; output streams page by page,
// also over rows read forward through a window.
#include "ModelProbe.h"
#include "support/CapturedMessages.h"
#include "support/LayoutRows.h"

#include "engine/PagedDocument.h"
#include "engine/PagedSearch.h"
#include "engine/Paginator.h"
#include "engine/PageStream.h"
#include "pdf/PdfExporter.h"
#include "engine/Report.h"
#include "printdialog/ReportPrinter.h"
#include "engine/WindowRowSource.h"
#include "base/ExceptionBoundary.h"
#include "base/ModuleError.h"
#include "base/ProgrammingError.h"

#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

using namespace consumo;
using consumo::test::layoutNames;
using consumo::test::CapturedMessages;
using consumo::test::layoutRows;
using consumo::test::ModelProbe;

namespace {

// The clock of each report built by Setup::report(), so two generations compared item by item
// cannot differ by the moment at which they ran.
const QDateTime kNow(QDate(2024, 5, 6), QTime(8, 30));

// A layout set up as the report run and its print events set it up.
struct Setup {
    // The reports get pointers to these sources, and their print handler captures this Setup, so a
    // Setup has to stay in place and outlive the reports made from it.
    MemoryRowSource rows;
    MemoryRowSource companies{QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL"}};
    // Adds up the before-print events of all reports made from this Setup, so a test can tell
    // whether an output generated once, twice or not at all.
    int printEvents = 0;

    Setup(const QString &layout, int count, quint32 seed = 1) : rows(layoutRows(layout, count, seed))
    {
        companies.addRow({3.0, "(3) - METALURGICA EXEMPLO LTDA"});
    }

    // Each call loads a fresh Report from the layout resource and binds it to the same rows. A
    // test that needs other rows replaces the source, or the contents of `rows`, before it
    // generates.
    Report report(const QString &layout)
    {
        Report r = Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(layout));
        r.setRowSource(&rows);
        r.setNamedSource("ppBDEEmp", &companies, 0);
        r.setClock([] { return kNow; });
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        // Each image element gets the same small blue picture, so the compared pages carry image
        // items without needing a real logo.
        for (const LayoutElement *e : r.layout().allElements()) {
            if (e->kind == LayoutElement::Kind::Image)
                r.setImage(e->name, logo);
        }
        r.setBeforePrint([this](Report &) { ++printEvents; });
        // The type headers write the commitment caption, as the document listings do.
        const bool documents = layout.endsWith("Analitico");
        // Only ppReport_FAnalitico has its own pair of band and label; every other layout whose
        // name ends in "Analitico" takes the second pair, so a new one has to have those names or
        // get a branch here.
        if (documents) {
            const QString band = layout == "ppReport_FAnalitico" ? "ppGroupHeaderBand11" : "ppGroupHeaderBand14";
            const QString label = layout == "ppReport_FAnalitico" ? "ppLabel156" : "ppLabel157";
            // The label name is captured by value because the handler runs long after this block.
            // It writes through the Report it is handed, not through r, which is a local returned
            // by value.
            r.setBandBeforePrint(band, [label](Report &rep) { rep.setLabelCaption(label, "Código Empenho"); });
        }
        return r;
    }
};

// The rows from `first` on in one group at every level: a type run much
// longer than a page that starts down a page, where the document listings
// look ahead over it to keep it together.
MemoryRowSource longGroupFrom(const MemoryRowSource &rows, int first)
{
    static const QStringList groupColumns{"TIPO", "DESC_TIPO", "CODIGO_FAMILIA", "DESC_FAMILIA",
                                          "CODIGO_OBJETO_CUSTO", "DESC_OBJETO_CUSTO"};
    const QStringList names = rows.fieldNames();
    MemoryRowSource one(names);
    for (int r = 0; rows.hasRow(r); ++r) {
        // With first = 20, rows 0 to 20 are copied as they are. Row 21 on take the group columns
        // from row 20 and the other columns from themselves, so 400 rows end in one run of 380
        // rows that still differ in their details.
        QVariantList values;
        for (int c = 0; c < names.size(); ++c)
            values << rows.value(r > first && groupColumns.contains(names.at(c)) ? first : r, c);
        one.addRow(values);
    }
    return one;
}

// Rows held in memory read once, front to back, through a window, noting the
// most rows the window held.
struct ForwardRows {
    const MemoryRowSource &all;
    // The index of the next row to hand out, and so also the number of rows read so far.
    int read = 0;
    int mostHeld = 0;
    // Both functions capture this object, so it must not be copied or moved. The second one fills
    // in the next row and returns false at the end, without counting that last attempt as a read.
    WindowRowSource window{[this] { return all.fieldNames(); }, [this](QVariantList &values) {
                               if (!all.hasRow(read))
                                   return false;
                               // The row being fetched is not in the window yet, so it is counted
                               // on top of those held.
                               mostHeld = qMax(mostHeld, window.rowsHeld() + 1);
                               for (int c = 0; c < all.fieldNames().size(); ++c)
                                   values << all.value(read, c);
                               ++read;
                               return true;
                           }};
};

// Each layout runs empty, with a few rows and with enough rows for groups to break over pages.
void addLayoutAndCountRows()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("rows");
    for (const QString &name : layoutNames()) {
        for (int rows : {0, 3, 700})
            QTest::addRow("%s, %d rows", qPrintable(name), rows) << name << rows;
    }
}

// The document laid out to its end in the smallest steps.
void layOutAll(PagedDocument &doc)
{
    // begin() already lays out the first page. With a budget of 0 each further call adds a single
    // page, and the call returns false once nothing is left.
    doc.begin();
    while (doc.layOutMore(0)) {
    }
}

} // namespace

// Tests that compare with a whole document build it with Report::generate() and then drive the
// on-demand classes over equal rows. A slot ending in _data supplies the table its namesake runs
// through, once per row.
class TestPagesOnDemand : public QObject {
    Q_OBJECT

private slots:
    // The default locale holds for the whole process, so it is set before any report is made. The
    // cleanup goes back to the C locale, not to whatever was set before.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void onDemandEqualsWholeDocument_data() { addLayoutAndCountRows(); }
    void onDemandEqualsWholeDocument();
    void pageLaidOutAgainEqualsFirstLayOut();
    void cancelLeavesTheDocumentSoFar();
    void backgroundLayOutGrowsFromTheEventLoop();
    void failingBandEventStopsWhereItIs();
    void streamedPdfEqualsDocumentPdf();
    void streamedPrintHonoursPageRange();
    void searchStepsAcrossPagesBothWays();
    void windowKeepsTheFirstRowAndRefusesReleasedOnes();
    void forwardReadingEqualsWholeResult_data();
    void forwardReadingEqualsWholeResult();
};

// The two Setups share layout, row count and seed, so their rows are equal and a difference can
// only come from the way the pages were laid out.
void TestPagesOnDemand::onDemandEqualsWholeDocument()
{
    QFETCH(QString, layout);
    QFETCH(int, rows);
    Setup whole(layout, rows);
    Report wholeReport = whole.report(layout);
    const PageDocument expected = wholeReport.generate();

    Setup paged(layout, rows);
    Report pagedReport = paged.report(layout);
    PagedDocument doc(pagedReport);
    layOutAll(doc);
    QVERIFY(doc.isComplete());
    QVERIFY(!doc.wasCancelled());
    QCOMPARE(doc.pageCount(), expected.pageCount());
    // One event for the whole document, however many steps the lay-out took.
    QCOMPARE(paged.printEvents, 1);
    // Backwards, then every third page: most pages come from their checkpoints, not from the cache.
    QList<int> order;
    for (int i = doc.pageCount() - 1; i >= 0; --i)
        order << i;
    // For 7 pages the order is 6 down to 0, then 0, 3, 6. The second pass jumps forward, so a page
    // is also asked for without its neighbour having just been laid out.
    for (int i = 0; i < doc.pageCount(); i += 3)
        order << i;
    for (int i : order) {
        const QString diff = ModelProbe::difference(doc.page(i), expected.pages.at(i), expected.outline.at(i));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    // Laying pages out again must not raise the report's print event a second time.
    QCOMPARE(paged.printEvents, 1);
}

// Every layout over row counts that make pages break in every place a page
// can break (inside a detail, before group headers that would stand alone,
// among group footers, among the last footers, before the summary): each page
// laid out again from its checkpoint, last first, is the page of the first
// lay-out and ends where the next one starts.
void TestPagesOnDemand::pageLaidOutAgainEqualsFirstLayOut()
{
    using Step = PageCheckpoint::Step;
    // The steps at which pages ended over all layouts and row counts; checked at the end to prove
    // that the row counts reach the breaks this test is about.
    std::set<Step> breaks;
    for (const QString &layout : layoutNames()) {
        for (int rows = 600; rows < 640; ++rows) {
            Setup setup(layout, rows);
            Report report = setup.report(layout);
            Paginator paginator(report, report.beginGeneration());
            QList<PageCheckpoint> starts;
            QList<LaidOutPage> first;
            // layOut() moves its argument on to the start of the next page, so the checkpoint is
            // stored before the call. The step noted after the call is therefore the one at which
            // this page broke, or the final one after the last page.
            for (PageCheckpoint at = paginator.start(); !at.atEnd();) {
                starts << at;
                first << paginator.layOut(at);
                breaks.insert(at.step);
            }
            for (int i = int(starts.size()) - 1; i >= 0; --i) {
                // A copy, because layOut() changes it and starts is still needed for the
                // comparison with the page before.
                PageCheckpoint at = starts.at(i);
                const LaidOutPage again = paginator.layOut(at);
                const QString diff = ModelProbe::difference(again, first.at(i).page, first.at(i).outline);
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1, %2 rows: %3").arg(layout).arg(rows).arg(diff)));
                // Only the last page may reach the end. For the others the checkpoint left behind
                // must match the stored start of the next page in row, step and running sums; a
                // wrong sum would otherwise show only in a later footer.
                QCOMPARE(at.atEnd(), i == starts.size() - 1);
                if (!at.atEnd()) {
                    QCOMPARE(at.row, starts.at(i + 1).row);
                    QCOMPARE(at.step, starts.at(i + 1).step);
                    QCOMPARE(at.sums, starts.at(i + 1).sums);
                }
            }
        }
    }
    // Guards the test itself: if a layout change moves the breaks so that 600 to 639 rows no
    // longer hit one of these steps, this fails instead of quietly testing less.
    for (Step step : {Step::Detail, Step::MakeRoom, Step::CloseGroup, Step::CloseAll, Step::Summary})
        QVERIFY2(breaks.count(step), qPrintable(QStringLiteral("no page breaks at step %1").arg(int(step))));
}

void TestPagesOnDemand::cancelLeavesTheDocumentSoFar()
{
    const QString layout = "ppReport_FOM";
    Setup whole(layout, 2000);
    Report wholeReport = whole.report(layout);
    const PageDocument expected = wholeReport.generate();
    // Enough pages that cancelling after five really cuts the document short.
    QVERIFY(expected.pageCount() > 10);

    Setup paged(layout, 2000);
    Report report = paged.report(layout);
    PagedDocument doc(report);
    QSignalSpy finished(&doc, &PagedDocument::finished);
    doc.begin();
    // One page from begin() and one from each of these four calls make the five pages expected
    // below.
    for (int i = 0; i < 4; ++i)
        QVERIFY(doc.layOutMore(0));
    QCOMPARE(doc.pageCount(), 5);
    QVERIFY(!doc.isComplete());
    doc.cancel();
    // cancel() reports the end before it returns, without the event loop. A cancelled document
    // also counts as complete; wasCancelled() tells the two apart.
    QCOMPARE(finished.size(), 1);
    QVERIFY(doc.isComplete());
    QVERIFY(doc.wasCancelled());
    // Even with time to spend, a cancelled document lays out nothing more.
    QVERIFY(!doc.layOutMore(100));
    QCOMPARE(doc.pageCount(), 5);
    // The pages laid out before the cancel can still be fetched, in any order, and equal those of
    // the whole document.
    for (int i = 4; i >= 0; --i) {
        const QString diff = ModelProbe::difference(doc.page(i), expected.pages.at(i), expected.outline.at(i));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    // A second cancel must not emit finished() again.
    doc.cancel();
    QCOMPARE(finished.size(), 1);
}

void TestPagesOnDemand::backgroundLayOutGrowsFromTheEventLoop()
{
    const QString layout = "ppReport_OM"; // the tallest rows: many pages
    Setup whole(layout, 3000);
    Report wholeReport = whole.report(layout);
    const int expected = wholeReport.generate().pageCount();

    Setup paged(layout, 3000);
    Report report = paged.report(layout);
    PagedDocument doc(report);
    QSignalSpy counts(&doc, &PagedDocument::pageCountChanged);
    QSignalSpy finished(&doc, &PagedDocument::finished);
    doc.begin();
    QCOMPARE(doc.pageCount(), 1);
    doc.layOutInBackground();
    QVERIFY(doc.isLayingOut());
    QCOMPARE(doc.pageCount(), 1); // nothing happens before the event loop runs
    QTRY_VERIFY_WITH_TIMEOUT(doc.isComplete(), 60000);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!doc.isLayingOut());
    QCOMPARE(doc.pageCount(), expected);
    // More than two signals show that the count grew in several steps rather than in one jump at
    // the end. The loop below wants each count larger than the one before, and the last equal to
    // the total.
    QVERIFY(counts.size() > 2);
    int last = 0;
    for (const QList<QVariant> &signal : counts) {
        QVERIFY(signal.at(0).toInt() > last);
        last = signal.at(0).toInt();
    }
    QCOMPARE(last, expected);
}

void TestPagesOnDemand::failingBandEventStopsWhereItIs()
{
    const QString layout = "ppReport_FOM";
    Setup setup(layout, 2000);
    Report report = setup.report(layout);
    int headers = 0;
    // The header event runs once per page, so the throw comes while the fourth page is being laid
    // out. That page is dropped and the three finished ones stay, which is the count checked
    // below.
    report.setBandBeforePrint(report.layout().pageHeader.name, [&](Report &) {
        if (++headers == 4)
            throw ModuleError("falha no cabeçalho");
    });
    // Has to exist before the lay-out starts, since the error is thrown from the event loop and
    // reaches the test only as a message.
    CapturedMessages captured;
    PagedDocument doc(report);
    doc.begin();
    doc.layOutInBackground();
    QTRY_VERIFY(doc.isComplete());
    QCOMPARE(captured.messages, QStringList{"falha no cabeçalho"});
    QCOMPARE(doc.pageCount(), 3);
    QVERIFY(!doc.isLayingOut());
}

void TestPagesOnDemand::streamedPdfEqualsDocumentPdf()
{
    const QString layout = "ppReport_OFM";
    Setup setup(layout, 400);
    Report report = setup.report(layout);
    QTemporaryDir dir;
    PdfExporter::write(report.generate(), dir.filePath("documento.pdf"));
    // Writing a finished PageDocument raises no print event; the one counted comes from
    // generate(). Writing the Report below generates anew and so brings the count to 2.
    QCOMPARE(setup.printEvents, 1);
    PdfExporter::write(report, dir.filePath("fluxo.pdf"));
    QCOMPARE(setup.printEvents, 2);
    const QString expected = ModelProbe::pdfText(dir.filePath("documento.pdf"));
    // pdftotext ends each page with a form feed, so counting them counts pages; here at least
    // four, so that the stream crosses several page breaks.
    QVERIFY(expected.count('\f') > 3);
    QCOMPARE(ModelProbe::pdfText(dir.filePath("fluxo.pdf")), expected);
    QVERIFY_THROWS_EXCEPTION(ModuleError, PdfExporter::write(report, dir.filePath("nao/existe/x.pdf")));
}

void TestPagesOnDemand::streamedPrintHonoursPageRange()
{
    const QString layout = "ppReport_FM";
    Setup setup(layout, 400);
    Report report = setup.report(layout);
    QTemporaryDir dir;
    // Prints pages 2 to 3 into a PDF and returns its text. The file is read while the printer
    // still exists, so the print function has to end its painting before it returns.
    auto printTo = [&](const QString &name, auto &&print) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        print(printer);
        return ModelProbe::pdfText(dir.filePath(name));
    };
    const PageDocument doc = report.generate();
    QVERIFY(doc.pageCount() > 3);
    const QString expected = printTo("documento.pdf", [&](QPrinter &p) { ReportPrinter::print(doc, p); });
    QCOMPARE(expected.count('\f'), 2);
    // Page ranges count from 1 and the list from 0, so at(1) is page 2, the first one printed.
    QVERIFY(expected.contains(doc.pages.at(1).texts().last()));
    // generate() above has already counted an event, so the streamed print is measured as a
    // difference: one generation, although only two pages come out.
    const int before = setup.printEvents;
    QCOMPARE(printTo("fluxo.pdf", [&](QPrinter &p) { ReportPrinter::printWithoutDialog(report, p); }), expected);
    QCOMPARE(setup.printEvents, before + 1);
}

void TestPagesOnDemand::searchStepsAcrossPagesBothWays()
{
    const QString layout = "ppReport_FOM";
    Setup whole(layout, 2000);
    Report wholeReport = whole.report(layout);
    const PageDocument expected = wholeReport.generate();
    const QString text = "material 11";
    QList<TextSearch::Hit> all;
    for (TextSearch::Hit hit = TextSearch::findFirst(expected, text); hit.isValid();
         hit = TextSearch::findNext(expected, text, hit))
        all << hit;
    // Many hits, reaching past page 10, so that the search has to lay out pages it has not seen
    // yet.
    QVERIFY(all.size() > 10);
    QVERIFY(all.last().page > 10);

    Setup paged(layout, 2000);
    Report report = paged.report(layout);
    PagedDocument doc(report);
    doc.begin(); // the rest is laid out as the search gets there
    PagedSearch search(doc);
    search.setText(text);
    QList<TextSearch::Hit> forward;
    for (;;) {
        // Each start names the page of the last hit, and the search goes on behind that hit.
        // Starting over at the top of the page would find the same hit for ever.
        search.start(PagedSearch::Direction::Forward, forward.isEmpty() ? 0 : forward.last().page);
        PagedSearch::Outcome outcome;
        // resume() works for a small budget and returns Pending while there is more to look
        // through, so a caller can let other work in between two calls.
        while ((outcome = search.resume(5)) == PagedSearch::Outcome::Pending) {
        }
        if (outcome == PagedSearch::Outcome::NotFound)
            break;
        forward << search.current();
    }
    QVERIFY(doc.isComplete());
    QCOMPARE(forward.size(), all.size());
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(forward.at(i).page, all.at(i).page);
        QCOMPARE(forward.at(i).item, all.at(i).item);
        QCOMPARE(forward.at(i).offset, all.at(i).offset);
        QCOMPARE(forward.at(i).rect, all.at(i).rect);
    }
    // Backwards from the last one, down to the first.
    int i = int(all.size()) - 1;
    for (;;) {
        // The forward search that found nothing has left the last hit as the current one, so this
        // starts from there. The first hit backwards is the last but one, which is why i is
        // lowered before comparing.
        search.start(PagedSearch::Direction::Backward, search.current().page);
        PagedSearch::Outcome outcome;
        while ((outcome = search.resume(5)) == PagedSearch::Outcome::Pending) {
        }
        if (outcome == PagedSearch::Outcome::NotFound)
            break;
        --i;
        QVERIFY(i >= 0);
        QCOMPARE(search.current().item, all.at(i).item);
        QCOMPARE(search.current().page, all.at(i).page);
    }
    // The search stopped at the very first hit and did not wrap round to the end.
    QCOMPARE(i, 0);
    QCOMPARE(search.hitsOn(all.first().page).first().offset, all.first().offset);
    search.setText("nada disso");
    search.start(PagedSearch::Direction::Forward, 0);
    PagedSearch::Outcome outcome;
    while ((outcome = search.resume(50)) == PagedSearch::Outcome::Pending) {
    }
    QCOMPARE(outcome, PagedSearch::Outcome::NotFound);
    QVERIFY(!search.current().isValid());
}

void TestPagesOnDemand::windowKeepsTheFirstRowAndRefusesReleasedOnes()
{
    MemoryRowSource all(QStringList{"N"});
    for (int i = 0; i < 30; ++i)
        all.addRow({i});
    ForwardRows rows{all};
    const WindowRowSource &w = rows.window;
    // The length of a source read forward is not known, which it reports as -1.
    QCOMPARE(w.rowCount(), -1);
    // Asking for row 5 reads rows 0 to 5, six in all. The column is named "N", so finding it as
    // "n" shows that names match without regard to case.
    QCOMPARE(w.value(5, "n"), QVariant(5));
    QCOMPARE(rows.read, 6);
    w.release(4);
    // Rows 4 and 5 are left. Row 0 stays readable after its release but is not counted as held.
    QCOMPARE(w.rowsHeld(), 2);
    QCOMPARE(w.value(0, 0), QVariant(0));
    QCOMPARE(w.value(4, 0), QVariant(4));
    QVERIFY_THROWS_EXCEPTION(ProgrammingError, w.value(3, 0));
    // A released row still exists; only its values are gone.
    QVERIFY(w.hasRow(3));
    // Released past what was read: those rows are read and dropped on the way.
    w.release(20);
    QCOMPARE(w.rowsHeld(), 0);
    QCOMPARE(w.value(22, 0), QVariant(22));
    // Rows 6 to 19 were read and dropped on the way to row 22, so the window holds 20, 21 and 22.
    QCOMPARE(w.rowsHeld(), 3);
    QVERIFY_THROWS_EXCEPTION(ProgrammingError, w.value(19, 0));
    w.release(10); // never takes back what was released
    QVERIFY_THROWS_EXCEPTION(ProgrammingError, w.value(19, 0));
    QVERIFY(w.hasRow(29));
    QVERIFY(!w.hasRow(30));
    QVERIFY(!w.hasRow(-1));
    // Past the last row or the last column the answer is an empty value, while a released row
    // throws.
    QCOMPARE(w.value(30, 0), QVariant());
    QCOMPARE(w.value(29, 1), QVariant());
    QCOMPARE(w.value(0, 0), QVariant(0));
    // Looking past the end did not read a row twice: 30 rows, 30 reads.
    QCOMPARE(rows.read, 30);
}

void TestPagesOnDemand::forwardReadingEqualsWholeResult_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("longGroup");
    for (const QString &name : layoutNames()) {
        QTest::addRow("%s, no row", qPrintable(name)) << name << 0 << false;
        QTest::addRow("%s, one row", qPrintable(name)) << name << 1 << false;
        // Groups of one row to several pages, breaking pages everywhere.
        QTest::addRow("%s, 700 rows", qPrintable(name)) << name << 700 << false;
        // A group of many pages: the keep-together look-ahead passes a page.
        QTest::addRow("%s, a group of 380 rows", qPrintable(name)) << name << 400 << true;
    }
}

// The page stream over rows read forward, released page by page, gives the
// pages of the whole result item by item, and the same PDF text, holding a
// window of rows about a page long.
void TestPagesOnDemand::forwardReadingEqualsWholeResult()
{
    QFETCH(QString, layout);
    QFETCH(int, rows);
    QFETCH(bool, longGroup);
    QTemporaryDir dir;
    Setup whole(layout, rows);
    // The rows are replaced before either report is made, so both see the same long group.
    if (longGroup)
        whole.rows = longGroupFrom(whole.rows, 20);
    Report wholeReport = whole.report(layout);
    const PageDocument expected = wholeReport.generate();
    PdfExporter::write(wholeReport, dir.filePath("inteiro.pdf"));

    ForwardRows forward{whole.rows};
    Report forwardReport = whole.report(layout);
    forwardReport.setRowSource(&forward.window);
    PageStream stream(forwardReport);
    int pages = 0;
    while (stream.hasNext()) {
        const LaidOutPage page = stream.next();
        // Checked before the page is used as an index into the expected ones, so a surplus page
        // fails with a message.
        QVERIFY2(pages < expected.pageCount(), "more pages than the whole result");
        const QString diff = ModelProbe::difference(page, expected.pages.at(pages), expected.outline.at(pages));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        ++pages;
    }
    QCOMPARE(pages, expected.pageCount());
    QCOMPARE(forward.read, rows);
    // With 400 rows fewer than 133 may be held, with 700 fewer than 233. Small results are left
    // out because a page or so of rows is already all of them.
    if (rows >= 400)
        QVERIFY2(forward.mostHeld < rows / 3,
                 qPrintable(QStringLiteral("%1 rows held of %2 (%3 pages)").arg(forward.mostHeld).arg(rows).arg(pages)));

    // The first window has been read to its end and cannot go back, so the PDF needs a new one
    // over the same rows.
    ForwardRows again{whole.rows};
    forwardReport.setRowSource(&again.window);
    PdfExporter::write(forwardReport, dir.filePath("adiante.pdf"));
    const QString text = ModelProbe::pdfText(dir.filePath("adiante.pdf"));
    QCOMPARE(text, ModelProbe::pdfText(dir.filePath("inteiro.pdf")));
    if (rows >= 400)
        QVERIFY(text.count('\f') > 3);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestPagesOnDemand)
#include "tst_pagesondemand.moc"
