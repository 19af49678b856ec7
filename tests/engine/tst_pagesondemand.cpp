// Pages on demand: the paged document, the page stream and pages laid out
// again from their checkpoints give, item by item, the pages of a whole
// generation; cancelling keeps a usable document; output streams page by page.
#include "ModelProbe.h"
#include "support/CapturedMessages.h"
#include "support/LayoutRows.h"

#include "engine/PagedDocument.h"
#include "engine/PagedSearch.h"
#include "engine/Paginator.h"
#include "pdf/PdfExporter.h"
#include "engine/Report.h"
#include "printdialog/ReportPrinter.h"
#include "base/ExceptionBoundary.h"
#include "base/ModuleError.h"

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

const QDateTime kNow(QDate(2024, 5, 6), QTime(8, 30));

// A layout set up as the report run and its print events set it up.
struct Setup {
    MemoryRowSource rows;
    MemoryRowSource companies{QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL"}};
    int printEvents = 0;

    Setup(const QString &layout, int count, quint32 seed = 1) : rows(layoutRows(layout, count, seed))
    {
        companies.addRow({3.0, "(3) - METALURGICA EXEMPLO LTDA"});
    }

    Report report(const QString &layout)
    {
        Report r = Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(layout));
        r.setRowSource(&rows);
        r.setNamedSource("ppBDEEmp", &companies, 0);
        r.setClock([] { return kNow; });
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        for (const LayoutElement *e : r.layout().allElements()) {
            if (e->kind == LayoutElement::Kind::Image)
                r.setImage(e->name, logo);
        }
        r.setBeforePrint([this](Report &) { ++printEvents; });
        // The type headers write the commitment caption, as the document listings do.
        const bool documents = layout.endsWith("Analitico");
        if (documents) {
            const QString band = layout == "ppReport_FAnalitico" ? "ppGroupHeaderBand11" : "ppGroupHeaderBand14";
            const QString label = layout == "ppReport_FAnalitico" ? "ppLabel156" : "ppLabel157";
            r.setBandBeforePrint(band, [label](Report &rep) { rep.setLabelCaption(label, "Código Empenho"); });
        }
        return r;
    }
};

bool sameOutline(const OutlineNode &a, const OutlineNode &b)
{
    if (a.title != b.title || a.page != b.page || a.top != b.top || a.level != b.level
        || a.children.size() != b.children.size())
        return false;
    for (int i = 0; i < a.children.size(); ++i) {
        if (!sameOutline(a.children.at(i), b.children.at(i)))
            return false;
    }
    return true;
}

// Empty when the two pages are the same, item by item; else what differs.
QString difference(const LaidOutPage &a, const Page &b, const OutlineNode &bOutline)
{
    if (a.page.number != b.number)
        return QStringLiteral("page number %1 against %2").arg(a.page.number).arg(b.number);
    if (a.page.items.size() != b.items.size())
        return QStringLiteral("page %1: %2 items against %3").arg(b.number).arg(a.page.items.size()).arg(b.items.size());
    for (int i = 0; i < b.items.size(); ++i) {
        const PageItem &x = a.page.items.at(i);
        const PageItem &y = b.items.at(i);
        if (x.kind != y.kind || x.rect != y.rect || x.text != y.text || x.font != y.font
            || x.alignment != y.alignment || x.wordWrap != y.wordWrap || x.background != y.background
            || x.lineWidth != y.lineWidth || x.image != y.image
            || x.elementName != y.elementName)
            return QStringLiteral("page %1, item %2 (%3): \"%4\" against \"%5\"")
                .arg(b.number)
                .arg(i)
                .arg(y.elementName, x.text, y.text);
    }
    if (!sameOutline(a.outline, bOutline))
        return QStringLiteral("page %1: outline differs").arg(b.number);
    return {};
}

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
    doc.begin();
    while (doc.layOutMore(0)) {
    }
}

} // namespace

class TestPagesOnDemand : public QObject {
    Q_OBJECT

private slots:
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
};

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
    QCOMPARE(paged.printEvents, 1);
    // Backwards, then every third page: most pages come from their checkpoints, not from the cache.
    QList<int> order;
    for (int i = doc.pageCount() - 1; i >= 0; --i)
        order << i;
    for (int i = 0; i < doc.pageCount(); i += 3)
        order << i;
    for (int i : order) {
        const QString diff = difference(doc.page(i), expected.pages.at(i), expected.outline.at(i));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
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
    std::set<Step> breaks;
    for (const QString &layout : layoutNames()) {
        for (int rows = 600; rows < 640; ++rows) {
            Setup setup(layout, rows);
            Report report = setup.report(layout);
            Paginator paginator(report, report.beginGeneration());
            QList<PageCheckpoint> starts;
            QList<LaidOutPage> first;
            for (PageCheckpoint at = paginator.start(); !at.atEnd();) {
                starts << at;
                first << paginator.layOut(at);
                breaks.insert(at.step);
            }
            for (int i = int(starts.size()) - 1; i >= 0; --i) {
                PageCheckpoint at = starts.at(i);
                const LaidOutPage again = paginator.layOut(at);
                const QString diff = difference(again, first.at(i).page, first.at(i).outline);
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1, %2 rows: %3").arg(layout).arg(rows).arg(diff)));
                QCOMPARE(at.atEnd(), i == starts.size() - 1);
                if (!at.atEnd()) {
                    QCOMPARE(at.row, starts.at(i + 1).row);
                    QCOMPARE(at.step, starts.at(i + 1).step);
                    QCOMPARE(at.sums, starts.at(i + 1).sums);
                }
            }
        }
    }
    for (Step step : {Step::Detail, Step::MakeRoom, Step::CloseGroup, Step::CloseAll, Step::Summary})
        QVERIFY2(breaks.count(step), qPrintable(QStringLiteral("no page breaks at step %1").arg(int(step))));
}

void TestPagesOnDemand::cancelLeavesTheDocumentSoFar()
{
    const QString layout = "ppReport_FOM";
    Setup whole(layout, 2000);
    Report wholeReport = whole.report(layout);
    const PageDocument expected = wholeReport.generate();
    QVERIFY(expected.pageCount() > 10);

    Setup paged(layout, 2000);
    Report report = paged.report(layout);
    PagedDocument doc(report);
    QSignalSpy finished(&doc, &PagedDocument::finished);
    doc.begin();
    for (int i = 0; i < 4; ++i)
        QVERIFY(doc.layOutMore(0));
    QCOMPARE(doc.pageCount(), 5);
    QVERIFY(!doc.isComplete());
    doc.cancel();
    QCOMPARE(finished.size(), 1);
    QVERIFY(doc.isComplete());
    QVERIFY(doc.wasCancelled());
    QVERIFY(!doc.layOutMore(100));
    QCOMPARE(doc.pageCount(), 5);
    for (int i = 4; i >= 0; --i) {
        const QString diff = difference(doc.page(i), expected.pages.at(i), expected.outline.at(i));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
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
    report.setBandBeforePrint(report.layout().pageHeader.name, [&](Report &) {
        if (++headers == 4)
            throw ModuleError("falha no cabeçalho");
    });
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
    QCOMPARE(setup.printEvents, 1);
    PdfExporter::write(report, dir.filePath("fluxo.pdf"));
    QCOMPARE(setup.printEvents, 2);
    const QString expected = ModelProbe::pdfText(dir.filePath("documento.pdf"));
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
    QVERIFY(expected.contains(doc.pages.at(1).texts().last()));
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
        search.start(PagedSearch::Direction::Forward, forward.isEmpty() ? 0 : forward.last().page);
        PagedSearch::Outcome outcome;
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

QTEST_MAIN(TestPagesOnDemand)
#include "tst_pagesondemand.moc"
