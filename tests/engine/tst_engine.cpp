// The banded engine on a small fixture layout: grouping, sums, page breaks,
// events, formats, outline, search and the renderers.
#include "ModelProbe.h"
#include "support/ModalDriver.h"

#include "engine/LayoutReader.h"
#include "engine/MemoryRowSource.h"
#include "engine/PageRenderer.h"
#include "pdf/PdfExporter.h"
#include "engine/Report.h"
#include "printdialog/ReportPrinter.h"
#include "engine/TextMeasurer.h"
#include "engine/TextSearch.h"
#include "base/ModuleError.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace consumo;
using consumo::test::ModelProbe;

namespace {

// One line of test data; rowsOf turns it into a row of columns GA, GB, NOME and VAL. The codes are
// strings here, so a test that needs numeric codes has to fill its MemoryRowSource by hand.
struct Row {
    QString ga;
    QString gb;
    QString name;
    double value;
};

// Paper 100 x 80 mm, margins 5: the body runs from 15 to 70 mm.
Layout fixture()
{
    // CONSUMO_SOURCE_DIR must name the source root, otherwise the path starts at the root of the
    // file system and the fixture is not found there. The layout comes back by value and is read
    // afresh on each call, so a test may change its copy without touching the others.
    return LayoutReader::fromFile(qEnvironmentVariable("CONSUMO_SOURCE_DIR")
                                  + QStringLiteral("/tests/engine/fixtures/grupos.json"));
}

// Builds the row source that the fixture's fields read. The order of values in addRow must follow
// the order of the column names given to the constructor.
MemoryRowSource rowsOf(const QList<Row> &rows)
{
    MemoryRowSource source({"GA", "GB", "NOME", "VAL", "PERIODO"});
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows.at(i);
        // The first row alone is dated in March, the rest in April. A page header that read the
        // current row instead of the first one would therefore show the wrong date from the second
        // page on.
        source.addRow({r.ga, r.gb, r.name, r.value, i == 0 ? QDate(2024, 3, 1) : QDate(2024, 4, 1)});
    }
    return source;
}

// Gives count rows that share both codes, so no group break falls between them and page breaks
// depend on the row count alone. Names run from n1 upwards, and each value is 1, which makes the
// sums equal to the number of rows.
QList<Row> sameGroup(int count)
{
    QList<Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({"A1", "B1", QStringLiteral("n%1").arg(i), 1.0});
    return rows;
}

// Covers both kinds of break in four rows: B1 to B2 inside A1, then A1 to A2 with B1 coming back
// under the new outer code. Inner sums are 3, -4.5 and 10, outer sums -1.5 and 10, and the total
// is 8.5.
const QList<Row> kMixed{
    {"A1", "B1", "n1", 1}, {"A1", "B1", "n2", 2}, {"A1", "B2", "n3", -4.5}, {"A2", "B1", "n4", 10}};

// Binds the rows and runs the report once. The report is given the address of the rows, so the
// callers keep them in a named local that is still there when a test calls generate() again on the
// same report.
PageDocument generate(Report &report, const MemoryRowSource &rows)
{
    report.setRowSource(&rows);
    return report.generate();
}

} // namespace

// Lets a QList<Row> serve as a test data column through addColumn and QFETCH. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Row)

class TestEngine : public QObject {
    Q_OBJECT

private slots:
    // The expected texts use a decimal comma and a point for thousands, such as "2.234,50".
    // Setting the default locale here keeps them independent of the machine that runs the tests;
    // cleanupTestCase then sets the C locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void fieldNamesIgnoreCase();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per row. The two names must therefore be changed together.
    void readerRejectsMalformedLayouts_data();
    void readerRejectsMalformedLayouts();
    void unknownNamesAreRefused();
    void missingFieldIsReported();

    void sumsRestartPerGroup_data();
    void sumsRestartPerGroup();
    void outerBreakReopensInnerGroups();
    void wholeCodesBeyondADoubleBreakGroups();
    void headersRepeatOnFollowingPages();
    void groupHeaderNeverStandsAloneAtPageFoot();
    void keepTogether_data();
    void keepTogether();
    void emptyDataGivesOneBlankPage();

    void wrappedFieldStretchesItsBand();
    void autoSizedLabelsGrowWithText_data();
    void autoSizedLabelsGrowWithText();
    void linesKeepTheirBeginning_data();
    void linesKeepTheirBeginning();
    void repeatedTextsFitEachBox();
    void headerReadsFirstRowAndNamedSourceRow();
    void systemVariables();

    void growingDetailOnACustomPage();

    void beforePrintRaisedOncePerGeneration();
    void bandEventRaisedOnEveryPrintIncludingReprints();

    void outlineHasPagesAndGroups();
    void textSearchWalksThroughMatches();

    void imageRendering();
    void paintScalesToAnyDevice();
    void pdfCarriesTheText();
    void printerHonoursPageRange();
    void printDialogComesFirst_data();
    void printDialogComesFirst();
};

// Column lookup ignores case whether the name was declared in capitals or not, and an unknown
// column gives -1 rather than an error.
void TestEngine::fieldNamesIgnoreCase()
{
    MemoryRowSource source({"CODIGO", "Nome"});
    source.addRow({1, "um"});
    source.addRow({2}); // short rows are padded with nulls
    QCOMPARE(source.fieldIndex("codigo"), 0);
    QCOMPARE(source.fieldIndex("NOME"), 1);
    QCOMPARE(source.fieldIndex("outro"), -1);
    QCOMPARE(source.value(0, "nome").toString(), QString("um"));
    QVERIFY(source.value(1, "NOME").isNull());
    // The source has two rows, so row 5 is out of range: reading it yields a null value just as a
    // missing cell does.
    QVERIFY(source.value(5, "NOME").isNull());
}

// Each row holds one defect, so that a failure points to the check that is missing. Several of the
// texts are well-formed JSON and must be turned down for their content, not by the parser.
void TestEngine::readerRejectsMalformedLayouts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not json") << QByteArray("{ nope");
    // This parses as JSON, but its top level is an array, which cannot hold the keys of a layout.
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    QTest::newRow("unknown element")
        << QByteArray(R"({"detail": {"height": 5, "elements": [{"type": "memo"}]}})");
    QTest::newRow("field without name")
        << QByteArray(R"({"detail": {"height": 5, "elements": [{"type": "field", "x": 1}]}})");
    QTest::newRow("group without break field") << QByteArray(R"({"groups": [{"name": "g"}]})");
    QTest::newRow("bad alignment")
        << QByteArray(R"({"detail": {"height": 5, "elements": [{"type": "label", "align": "justify"}]}})");
    QTest::newRow("bad variable")
        << QByteArray(R"({"detail": {"height": 5, "elements": [{"type": "variable", "variable": "hora"}]}})");
    QTest::newRow("bad colour")
        << QByteArray(R"({"detail": {"height": 5, "elements": [{"type": "label", "background": "prata?"}]}})");
    // The header of 40 mm and the footer of 10 mm use up the whole 50 mm of paper, which leaves no
    // height for the body even before margins are counted.
    QTest::newRow("no room for the body")
        << QByteArray(R"({"page": {"height": 50}, "pageHeader": {"height": 40}, "pageFooter": {"height": 10}})");
    QTest::newRow("three margins") << QByteArray(R"({"page": {"margins": [1, 2, 3]}})");
}

void TestEngine::readerRejectsMalformedLayouts()
{
    QFETCH(QByteArray, json);
    // The macro passes only when a ModuleError is thrown; no exception, or one of an unrelated
    // type, fails the row.
    QVERIFY_THROWS_EXCEPTION(ModuleError, LayoutReader::fromJson(json));
}

// Setters that take a name must throw both when nothing has that name and when the element found
// is of the wrong kind: hdrA exists but is a data field, titulo exists but is not an image. A
// typing error in calling code thus shows up at once.
void TestEngine::unknownNamesAreRefused()
{
    Report report(fixture());
    QVERIFY_THROWS_EXCEPTION(ModuleError, report.setLabelCaption("naoExiste", "x"));
    QVERIFY_THROWS_EXCEPTION(ModuleError, report.setLabelCaption("hdrA", "a data field is no label"));
    QVERIFY_THROWS_EXCEPTION(ModuleError, report.setImage("titulo", QImage()));
    QVERIFY_THROWS_EXCEPTION(ModuleError, report.setBandBeforePrint("semBanda", [](Report &) {}));
    report.setLabelCaption("ROTULOA", "Grupo X:"); // names ignore case
    QCOMPARE(report.labelCaption("rotuloa"), QString("Grupo X:"));
    // The refused setImage call above named this same element; its caption is still the one from
    // the layout.
    QCOMPARE(report.labelCaption("titulo"), QString("Relatório de Teste"));
}

// A break field can only be checked against the columns of a row source. Building the report and
// binding the rows therefore succeed, and the error comes from generate().
void TestEngine::missingFieldIsReported()
{
    Layout layout = fixture();
    layout.groups[0].breakField = "NAO_EXISTE";
    Report report(layout);
    const MemoryRowSource rows = rowsOf(kMixed);
    report.setRowSource(&rows);
    QVERIFY_THROWS_EXCEPTION(ModuleError, report.generate());
}

// The columns hold the expected texts of the inner footers, the outer footers, the grand total and
// the detail values, in print order. Sums show two decimals and details three, so the two formats
// cannot be mistaken for each other.
void TestEngine::sumsRestartPerGroup_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QStringList>("inner");
    QTest::addColumn<QStringList>("outer");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("details");

    QTest::newRow("mixed, negative included")
        << kMixed << QStringList{"3,00", "-4,50", "10,00"} << QStringList{"-1,50", "10,00"} << "8,50"
        << QStringList{"1,000", "2,000", "-4,500", "10,000"};
    // Two rows in one group make all three levels print the same sum, 1234.5 + 1000 = 2234.5. The
    // values are large enough to bring in the thousands separator.
    QTest::newRow("one group")
        << QList<Row>{{"A", "B", "x", 1234.5}, {"A", "B", "y", 1000}} << QStringList{"2.234,50"}
        << QStringList{"2.234,50"} << "2.234,50" << QStringList{"1.234,500", "1.000,000"};
    // The outer group and the total come to 0 and must still print as "0,00", without a minus sign
    // and without being left out.
    QTest::newRow("cancelling out")
        << QList<Row>{{"A", "B", "x", 5}, {"A", "C", "y", -5}} << QStringList{"5,00", "-5,00"}
        << QStringList{"0,00"} << "0,00" << QStringList{"5,000", "-5,000"};
}

void TestEngine::sumsRestartPerGroup()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QStringList, inner);
    QFETCH(QStringList, outer);
    QFETCH(QString, total);
    QFETCH(QStringList, details);

    Report report(fixture());
    const MemoryRowSource source = rowsOf(rows);
    const PageDocument doc = generate(report, source);
    const ModelProbe probe(doc);
    // Comparing whole lists checks the number of footers as well as their contents: a sum that was
    // not reset, or a footer printed twice, changes the list.
    QCOMPARE(probe.textsNamed("somaB"), inner);
    QCOMPARE(probe.textsNamed("somaA"), outer);
    QCOMPARE(probe.textsNamed("somaTotal"), QStringList{total});
    QCOMPARE(probe.textsNamed("valor"), details);
}

// GB is B1 in both rows and only GA changes. An engine that compared each level on its own would
// miss the inner break and print a single somaB of 3,00; the outer break has to close and reopen
// the inner group too.
void TestEngine::outerBreakReopensInnerGroups()
{
    Report report(fixture());
    const MemoryRowSource rows = rowsOf({{"A1", "B1", "x", 1}, {"A2", "B1", "y", 2}});
    const PageDocument doc = generate(report, rows);
    const ModelProbe probe(doc);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside them would otherwise split the list into several macro arguments.
    QCOMPARE(probe.textsNamed("hdrA"), (QStringList{"A1", "A2"}));
    QCOMPARE(probe.textsNamed("hdrB"), (QStringList{"B1", "B1"}));
    QCOMPARE(probe.textsNamed("somaB"), (QStringList{"1,00", "2,00"}));
}

void TestEngine::wholeCodesBeyondADoubleBreakGroups()
{
    // 2^53 and 2^53 + 1 are the same double: compared as doubles, two codes
    // would share one group.
    const qint64 base = (qint64(1) << 53);
    // The source is filled directly because Row stores its codes as strings, and the case depends
    // on 64-bit integers reaching the comparison of the break field.
    MemoryRowSource source({"GA", "GB", "NOME", "VAL", "PERIODO"});
    source.addRow({base, "B1", "x", 1.0, QDate(2024, 3, 1)});
    source.addRow({base + 1, "B1", "y", 2.0, QDate(2024, 4, 1)});
    Report report(fixture());
    const PageDocument doc = generate(report, source);
    const ModelProbe probe(doc);
    // Two sums prove two groups. Had the codes been taken as equal, there would be one footer with
    // 3,00.
    QCOMPARE(probe.textsNamed("somaA"), (QStringList{"1,00", "2,00"}));
}

// Twenty rows of a single group fill pages of 9, 9 and 2. With no group break among them, the
// headers on the second and third pages can only come from reprinting.
void TestEngine::headersRepeatOnFollowingPages()
{
    Report report(fixture());
    const MemoryRowSource rows = rowsOf(sameGroup(20));
    const PageDocument doc = generate(report, rows);
    const ModelProbe probe(doc);
    // 9 rows fit under the two headers of a page (45 mm of 55).
    QCOMPARE(doc.pageCount(), 3);
    const auto headersA = probe.named("hdrA");
    const auto headersB = probe.named("hdrB");
    QCOMPARE(headersA.size(), doc.pageCount());
    QCOMPARE(headersB.size(), doc.pageCount());
    // Page indexes count from 0. Since the sizes checked above match the page count, index p of
    // each header list has to lie on page p.
    for (int p = 0; p < doc.pageCount(); ++p) {
        QCOMPARE(headersA.at(p).page, p);
        QCOMPARE(headersA.at(p).item->rect.top(), 16.0); // the band at 15, the field 1 mm down
        QCOMPARE(headersB.at(p).item->rect.top(), 21.0);
        QVERIFY(probe.pageTexts(p).contains("Valor")); // its column caption comes along
    }
    // Index 9 is the tenth row, the first that no longer fits on the opening page. The reprinted
    // headers end at 25 mm and the field sits 0.5 mm down in its band, hence 25.5.
    QCOMPARE(probe.named("nome").at(9).page, 1);
    QCOMPARE(probe.named("nome").at(9).item->rect.top(), 25.5);

    // Without reprinting, the next page starts with the rows.
    Layout layout = fixture();
    // Both levels are switched off; with one left on, its header would still push the rows down on
    // the next page.
    layout.groups[0].reprintHeader = false;
    layout.groups[1].reprintHeader = false;
    Report plain(layout);
    const PageDocument doc2 = generate(plain, rows);
    QCOMPARE(ModelProbe(doc2).named("hdrA").size(), 1);
    // The detail band now starts at the top of the body: 15 + 0.5 = 15.5.
    QCOMPARE(ModelProbe(doc2).named("nome").at(9).item->rect.top(), 15.5);
}

// A group header must share its page with at least the first row of its group. The row z is the
// only one of group A2, so it shows where that first row went.
void TestEngine::groupHeaderNeverStandsAloneAtPageFoot()
{
    // After 7 rows and one inner footer the page has 10 mm left: room for
    // both headers, not for them and a row.
    Report report(fixture());
    QList<Row> rows = sameGroup(7);
    rows.append({"A2", "B1", "z", 1});
    const MemoryRowSource source = rowsOf(rows);
    const PageDocument doc = generate(report, source);
    const ModelProbe probe(doc);
    const auto headers = probe.named("hdrA");
    // Items are listed in print order, so the last hdrA is the header of the new group whatever
    // number of headers A1 printed before it.
    QCOMPARE(headers.last().item->text, QString("A2"));
    QCOMPARE(headers.last().page, 1);
    QCOMPARE(probe.withText("z").first().page, 1);
}

// The second inner group is tried with keepTogether on and off, and with a height that fits on one
// page or not. headerPage is the zero-based page where its header must stand.
void TestEngine::keepTogether_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("secondGroupRows");
    QTest::addColumn<int>("headerPage");

    // The first inner group ends at 60 mm: its successor of 3 rows (24 mm)
    // fits on a fresh page, one of 12 rows (69 mm) never does.
    QTest::newRow("kept together") << true << 3 << 1;
    // From 60 mm to the end of the body at 70 mm there is room for the header and a first row but
    // not for all 24 mm. Without keepTogether the header stays and the other rows run over to the
    // next page.
    QTest::newRow("free to split") << false << 3 << 0;
    // The group needs 69 mm and the body has 55. A page break before it could not keep it whole
    // and would only waste the space left, so the header stays where it is.
    QTest::newRow("taller than a page stays") << true << 12 << 0;
}

void TestEngine::keepTogether()
{
    QFETCH(bool, keep);
    QFETCH(int, secondGroupRows);
    QFETCH(int, headerPage);

    Layout layout = fixture();
    layout.groups[1].keepTogether = keep;
    Report report(layout);
    // Six rows of 5 mm starting at 25 mm bring the first group to 55 mm, and its footer to the 60
    // mm on which the expected pages rest.
    QList<Row> rows = sameGroup(6);
    for (int i = 0; i < secondGroupRows; ++i)
        rows.append({"A1", "B2", QStringLiteral("k%1").arg(i), 1});
    const MemoryRowSource source = rowsOf(rows);
    const PageDocument doc = generate(report, source);
    const ModelProbe probe(doc);

    const auto header = probe.withText("B2");
    QVERIFY(!header.isEmpty());
    QCOMPARE(header.first().page, headerPage);
    // Where the header moved, all rows of the group must have moved with it.
    if (keep && headerPage == 1) {
        for (int i = 0; i < secondGroupRows; ++i)
            QCOMPARE(probe.withText(QStringLiteral("k%1").arg(i)).first().page, 1);
    }
    // The last row lies on the second page although the header is on the first, which shows that
    // the group really was split.
    if (!keep)
        QCOMPARE(probe.withText(QStringLiteral("k%1").arg(secondGroupRows - 1)).first().page, 1);
}

// With no rows there is still one page, so that code showing or printing the document has
// something to work on. It carries no items at all, neither page header nor footer, and the event
// before printing is still raised once.
void TestEngine::emptyDataGivesOneBlankPage()
{
    Report report(fixture());
    const MemoryRowSource none({"GA", "GB", "NOME", "VAL"});
    int raised = 0;
    report.setBeforePrint([&](Report &) { ++raised; });
    const PageDocument doc = generate(report, none);
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.pages.first().items.isEmpty());
    QCOMPARE(raised, 1);

    // A report without any row source behaves like one with an empty source instead of failing.
    Report unbound(fixture());
    const PageDocument doc2 = unbound.generate();
    QCOMPARE(doc2.pageCount(), 1);
    QVERIFY(doc2.pages.first().items.isEmpty());
}

// A wrapped text makes its field higher, the field makes its band higher, and the next row starts
// below it. The checks follow that chain through the distance between the tops of neighbouring
// rows.
void TestEngine::wrappedFieldStretchesItsBand()
{
    Layout layout = fixture();
    layout.detail.elements[0].wordWrap = true;
    // A reference to the element in the local layout, used below to measure with the same font and
    // width that the engine has to use. The layout must therefore outlive these checks.
    const LayoutElement &nome = layout.detail.elements[0];
    const QString longText = QStringLiteral("uma descrição comprida que não cabe numa linha só de cinquenta "
                                            "milímetros e por isso quebra em palavras");
    const QString withBlankLine = QStringLiteral("primeira\n\nterceira");
    Report report(layout);
    const MemoryRowSource rows =
        rowsOf({{"A", "B", longText, 1}, {"A", "B", withBlankLine, 2}, {"A", "B", "curto", 3}});
    const PageDocument doc = generate(report, rows);
    const auto items = ModelProbe(doc).named("nome");
    QCOMPARE(items.size(), 3);

    const qreal wrapped = TextMeasurer::wrappedHeight(nome.font, nome.rect.width(), longText);
    // Makes sure the sample text really breaks: if it fitted on one line with the font in use, the
    // checks that follow would prove little. The 0.01 absorbs rounding.
    QVERIFY(wrapped > 2 * TextMeasurer::lineHeight(nome.font) - 0.01);
    QCOMPARE(items[0].item->rect.height(), wrapped);
    QVERIFY(items[0].item->wordWrap);
    // Both tops include the same offset of 0.5 mm, so their difference is the height of the first
    // band: the offset plus the stretched field, with no gap kept beneath it.
    QCOMPARE(items[1].item->rect.top() - items[0].item->rect.top(), 0.5 + wrapped);
    // Empty lines are kept: three lines for "primeira", "" and "terceira".
    const qreal three = items[2].item->rect.top() - items[1].item->rect.top() - 0.5;
    QVERIFY(three >= 3 * TextMeasurer::lineHeight(nome.font) - 0.01);
    QCOMPARE(items[2].item->rect.height(), 4.0); // short texts keep the design height
}

void TestEngine::autoSizedLabelsGrowWithText_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::newRow("left grows rightwards") << "left";
    QTest::newRow("right grows leftwards") << "right";
}

// A label that sizes itself keeps the edge it is aligned to and moves the other one. The test
// compares the printed box with the design box after both are expressed in page coordinates.
void TestEngine::autoSizedLabelsGrowWithText()
{
    QFETCH(QString, alignment);
    Layout layout = fixture();
    // The element is picked by its position in the fixture, so reordering the footer's elements
    // there would make this test change a different label.
    LayoutElement &usuario = layout.pageFooter.elements[3];
    usuario.alignment = alignment == "right" ? Qt::AlignRight : Qt::AlignLeft;
    usuario.rect.moveLeft(alignment == "right" ? 55 : 10); // room for the caption within the printable width
    // Element positions are relative to their band. The left margin adds 5 mm, and the footer
    // starts at 80 - 5 - 5 = 70 mm: paper height less bottom margin less footer height.
    const QRectF design = usuario.rect.translated(5, 80 - 5 - 5);
    const QFont font = usuario.font;
    Report report(layout);
    const QString caption = QStringLiteral("Usuário: MARIA DA CONCEIÇÃO APARECIDA");
    report.setLabelCaption("usuario", caption);
    const MemoryRowSource rows = rowsOf(kMixed);
    const PageDocument doc = generate(report, rows);
    const auto items = ModelProbe(doc).named("usuario");
    QCOMPARE(items.size(), doc.pageCount());
    const QRectF r = items.first().item->rect;
    QCOMPARE(items.first().item->text, caption);
    QVERIFY(r.width() > design.width());
    // The new width follows the measured text closely; half a millimetre is allowed for any
    // padding or rounding.
    QVERIFY(qAbs(r.width() - TextMeasurer::width(font, caption)) < 0.5);
    if (alignment == "right")
        QCOMPARE(r.right(), design.right());
    else
        QCOMPARE(r.left(), design.left());
}

// x and width are in millimetres within the band, points is the font size of the layout. Each row
// states which of three outcomes is due: the text as it is, the whole text in a smaller font, or
// its beginning at the smallest size followed by an ellipsis.
void TestEngine::linesKeepTheirBeginning_data()
{
    QTest::addColumn<QString>("element");   // nome: a field; usuario: a label that grows with its text
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");   // "whole", "shrunk" or "cut"

    QTest::newRow("fits") << "nome" << "right" << 1.3 << 12.5 << 7.0 << "NF 812345" << "whole";
    // The same text comes twice, aligned right and then left, because the choice of font size must
    // not depend on alignment.
    QTest::newRow("document number, right-aligned") << "nome" << "right" << 1.3 << 12.5 << 7.0 << "DEV 2026/469" << "shrunk";
    QTest::newRow("document number, left-aligned") << "nome" << "left" << 1.3 << 12.5 << 7.0 << "DEV 2026/469" << "shrunk";
    QTest::newRow("centred") << "nome" << "center" << 1.3 << 12.5 << 7.0 << "PROD 50000" << "shrunk";
    QTest::newRow("too long even at the floor, right-aligned")
        << "nome" << "right" << 1.3 << 12.5 << 7.0 << "REQ 2026/1000000" << "cut";
    QTest::newRow("commitment, left-aligned")
        << "nome" << "left" << 50.0 << 33.8 << 7.0 << "Empenho 110/2025 - Contrato de manutenção" << "cut";
    // The layout asks for 4 points, already below the floor of 5. The size stays at 4, so the
    // floor limits shrinking and does not raise a small font.
    QTest::newRow("smaller than the floor: cut, never grown")
        << "nome" << "left" << 5.0 << 10.0 << 4.0 << "MATERIAL DE LIMPEZA E HIGIENE" << "cut";
    // With the margin of 5 the label starts at 60 mm and the printable width ends at 95 mm, so it
    // can grow to 35 mm at most before the text has to be cut.
    QTest::newRow("growing label stops at the printable edge")
        << "usuario" << "left" << 55.0 << 10.0 << 8.0 << "Usuário: MARIA DA CONCEIÇÃO APARECIDA DOS SANTOS" << "cut";
    // The right edge stands at 5 + 10 + 20 = 35 mm, which leaves 30 mm to grow leftwards before
    // the margin at 5 mm is reached.
    QTest::newRow("growing right-aligned label stops at the left edge")
        << "usuario" << "right" << 10.0 << 20.0 << 8.0 << "Usuário: MARIA DA CONCEIÇÃO APARECIDA DOS SANTOS" << "cut";
}

void TestEngine::linesKeepTheirBeginning()
{
    QFETCH(QString, element);
    QFETCH(QString, alignment);
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(double, points);
    QFETCH(QString, text);
    QFETCH(QString, printed);
    // The smallest size, in points, to which a line may be shrunk before it is cut instead.
    const qreal floor = 5.0;

    Layout layout = fixture();
    // The reference points into the layout, so these changes have to be made before the report is
    // built from it.
    LayoutElement &e = element == "nome" ? layout.detail.elements[0] : layout.pageFooter.elements[3];
    e.rect = QRectF(x, e.rect.top(), width, e.rect.height());
    e.alignment = alignment == "right" ? Qt::AlignRight : alignment == "center" ? Qt::AlignHCenter : Qt::AlignLeft;
    e.font.setPointSizeF(points);
    Report report(layout);
    // The text goes into both the label and the NOME column. Either element can then be the one
    // under test without a separate setup.
    report.setLabelCaption("usuario", text);
    const MemoryRowSource rows = rowsOf({{"A1", "B1", text, 1}});
    const PageDocument doc = generate(report, rows);
    const auto items = ModelProbe(doc).named(element);
    QCOMPARE(items.size(), 1);
    const PageItem &item = *items.first().item;

    // What prints fits its box, which stays where the layout puts it (a
    // growing label within the printable width).
    const QRectF box = item.rect;
    QVERIFY2(TextMeasurer::width(item.font, item.text) <= box.width() + 1e-6,
             qPrintable(QStringLiteral("%1 mm in %2 mm").arg(TextMeasurer::width(item.font, item.text)).arg(box.width())));
    QVERIFY(box.left() >= -1e-6 + layout.margins.left());
    QVERIFY(box.right() <= layout.paperSize.width() - layout.margins.right() + 1e-6);
    // Only the vertical position is taken from the result, since it depends on where the band
    // landed. Left edge, width and height must be exactly those of the layout: a plain field does
    // not grow.
    if (element == "nome")
        QCOMPARE(box, e.rect.translated(layout.margins.left(), box.top() - e.rect.top()));
    if (printed == "whole") {
        QCOMPARE(item.text, text);
        QCOMPARE(item.font.pointSizeF(), points);
    } else if (printed == "shrunk") {
        QCOMPARE(item.text, text);
        QVERIFY(item.font.pointSizeF() < points);
        QVERIFY(item.font.pointSizeF() >= floor);
        // As large as fits: a tenth of a point more would not.
        QFont larger(item.font);
        larger.setPointSizeF(item.font.pointSizeF() + 0.1);
        QVERIFY(TextMeasurer::width(larger, text) > box.width());
    } else {
        // At the floor, as much of the beginning as fits, then "…".
        QCOMPARE(item.font.pointSizeF(), qMin(points, floor));
        QVERIFY2(item.text.endsWith(QChar(0x2026)), qPrintable(item.text));
        const QString kept = item.text.chopped(1);
        QVERIFY(kept.size() >= 3);
        QVERIFY2(text.startsWith(kept), qPrintable(item.text));
        // One more character together with the ellipsis would no longer fit, so the cut is as late
        // as possible. Without this check a line cut far too early would pass.
        QVERIFY(TextMeasurer::width(item.font, text.left(kept.size() + 1) + QChar(0x2026)) > box.width());
    }
    // Fitting may change the size of the font but not its family or weight.
    QCOMPARE(item.font.family(), e.font.family());
    QCOMPARE(item.font.bold(), e.font.bold());
}

void TestEngine::repeatedTextsFitEachBox()
{
    // The same texts, row after row, in two boxes as wide as each other
    // but in sizes of their own: every line is the one its own box makes of
    // it, however often the text came before, in this box or the other.
    Layout layout = fixture();
    LayoutElement &small = layout.detail.elements[0];
    LayoutElement &large = layout.detail.elements[1];
    // Both boxes now read the same column, and the second one's format is cleared so that it
    // prints the same plain text as the first.
    large.field = small.field;
    large.format.clear();
    // Equal widths leave the font size as the difference that counts. A fitted line that was
    // remembered by text and width alone would be wrong in one of the two boxes.
    small.rect.setWidth(30);
    large.rect.setWidth(30);
    large.font.setPointSizeF(small.font.pointSizeF() + 6);
    Report report(layout);
    // The repeats are spread out, with other texts between them, so each text returns after
    // different lines have been fitted.
    const QStringList texts{"DEV 2026/469", "NF 1", "MATERIAL DE LIMPEZA E HIGIENE PESSOAL", "DEV 2026/469",
                            "NF 1", "MATERIAL DE LIMPEZA E HIGIENE PESSOAL", "DEV 2026/469"};
    QList<Row> rows;
    for (const QString &text : texts)
        rows.append({"A1", "B1", text, 1});
    const MemoryRowSource source = rowsOf(rows);
    const PageDocument doc = generate(report, source);
    const ModelProbe probe(doc);
    QList<QString> shown[2];
    for (int b = 0; b < 2; ++b) {
        const LayoutElement &e = b == 0 ? small : large;
        const auto items = probe.named(e.name);
        QCOMPARE(items.size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // The expected line is worked out independently for each box, with the same floor of 5
            // points, and must match in both text and font.
            const TextMeasurer::Line line = TextMeasurer::fitLine(e.font, texts.at(i), e.rect.width(), 5.0);
            const PageItem &item = *items.at(i).item;
            QCOMPARE(item.text, line.text);
            QCOMPARE(item.font, line.font);
            // The point size is part of the key because a shrunk line keeps its text: two boxes
            // can show the same words and differ only in size.
            shown[b].append(item.text + QString::number(item.font.pointSizeF()));
        }
    }
    // The two boxes make different lines of the same texts.
    QVERIFY(shown[0] != shown[1]);
}

// The page header takes its values from two places: the period from the first data row, the
// company from a chosen row of a second source registered by name.
void TestEngine::headerReadsFirstRowAndNamedSourceRow()
{
    Report report(fixture());
    MemoryRowSource companies({"CODIGO_EMPRESA", "nome"});
    companies.addRow({0, " <Todas>"});
    companies.addRow({7, "(7) - EMPRESA SETE"});
    const MemoryRowSource rows = rowsOf(sameGroup(20));

    // Not connected: the company field prints nothing.
    const PageDocument unconnected = generate(report, rows);
    // The field leaves no item at all, not an item with an empty text.
    QVERIFY(ModelProbe(unconnected).named("empresa").isEmpty());

    // The last argument is the zero-based row to read. Row 1 is company 7; a source read from its
    // start would print " <Todas>" instead.
    report.setNamedSource("EMPRESAS", &companies, 1);
    const PageDocument doc = generate(report, rows);
    const ModelProbe probe(doc);
    QCOMPARE(probe.textsNamed("empresa"), QStringList(doc.pageCount(), "(7) - EMPRESA SETE"));
    // Every page shows the first row's period, although the later rows differ.
    QCOMPARE(probe.textsNamed("periodo"), QStringList(doc.pageCount(), "01/03/2024"));
}

void TestEngine::systemVariables()
{
    Report report(fixture());
    // A fixed clock makes the printed dates predictable. The 59 seconds are deliberate input for
    // the check below: the time must appear as 14:05, cut off and not rounded up to 14:06.
    report.setClock([] { return QDateTime(QDate(2024, 3, 10), QTime(14, 5, 59)); });
    const MemoryRowSource rows = rowsOf(sameGroup(20));
    const PageDocument doc = generate(report, rows);
    const ModelProbe probe(doc);
    QCOMPARE(probe.textsNamed("pagina"), (QStringList{"1", "2", "3"}));
    QCOMPARE(probe.textsNamed("emissao"), QStringList(3, "10/03/2024 14:05"));
    QCOMPARE(probe.textsNamed("data"), QStringList(3, "10/03/2024"));
    // The footer band starts at 80 - 5 - 5 = 70 mm and the field lies 0.5 mm inside it. The
    // position holds on the last page too, where two rows leave most of the body empty.
    for (const auto &p : probe.named("pagina"))
        QCOMPARE(p.item->rect.top(), 80.0 - 5 - 5 + 0.5); // the footer sits on the bottom margin
    const auto selo = probe.named("selo");
    QCOMPARE(selo.size(), 3);
    QCOMPARE(selo.first().item->background, QColor("silver"));
}

// The inconsistency listing's shape: odd paper, a deep bottom margin, italic
// captions, a description that wraps, keeps its empty lines and grows its row.
void TestEngine::growingDetailOnACustomPage()
{
    Report report = Report::fromFile(qEnvironmentVariable("CONSUMO_SOURCE_DIR")
                                     + QStringLiteral("/tests/engine/fixtures/inconsistencias.json"));
    report.setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(8, 0)); });
    // These captions are set when the run begins, before any page is made, which is why the same
    // texts are expected on every page further down.
    report.setBeforePrint([](Report &r) {
        r.setLabelCaption("pplbEmpresa", "(1) - EMPRESA UM");
        r.setLabelCaption("pplbPeriodo", "06/05/2024 a 06/05/2024");
    });
    MemoryRowSource rows({"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"});
    const QString description = QStringLiteral("Conta contábil não encontrada para o lançamento.\n\n"
                                               "Verifique o plano de contas.");
    for (int i = 0; i < 80; ++i)
        rows.addRow({1.0, QDate(2024, 5, 6), double(1000 + i), "NF", QString::number(i), description});
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();
    const ModelProbe probe(doc);
    QCOMPARE(doc.paperSize, QSizeF(210.079, 296.863));

    const auto descriptions = probe.named("descricao");
    QCOMPARE(descriptions.size(), 80);
    const QFont font = descriptions.first().item->font;
    // The distance between the tops of two neighbouring rows on the first page is the height of
    // one band, whatever the field's offset within it.
    const qreal rowHeight = descriptions.at(1).item->rect.top() - descriptions.at(0).item->rect.top();
    QVERIFY(rowHeight >= 3 * TextMeasurer::lineHeight(font) - 0.01); // two text lines and the empty one between
    QCOMPARE(rowHeight, descriptions.first().item->rect.height());
    // Paper height less bottom margin less footer height, 272.786 mm. No description may reach
    // below this line, or the grown rows would run into the footer.
    const qreal footerTop = 296.863 - 19.05 - 5.027;
    for (const auto &d : descriptions)
        QVERIFY(d.item->rect.bottom() <= footerTop + 1e-6);
    QVERIFY(doc.pageCount() > 1);
    const auto pages = probe.named("pagina");
    QCOMPARE(pages.size(), doc.pageCount());
    QCOMPARE(pages.first().item->rect.top(), footerTop + 0.529);
    // Left margin plus the field's left edge plus its width gives a right edge of 203.2 mm. It
    // must hold on the last page, whatever number is printed there.
    QCOMPARE(pages.last().item->rect.right(), 6.35 + 194.998 + 1.852); // grows leftwards from its right edge
    QCOMPARE(probe.textsNamed("emissao").first(), QString("06/05/2024"));
    QCOMPARE(probe.textsNamed("pplbEmpresa"), QStringList(doc.pageCount(), "(1) - EMPRESA UM"));
    const auto title = probe.withText("Relação Inconsistências Contabilização");
    QCOMPARE(title.first().item->font.pointSizeF(), 14.0);
    QVERIFY(probe.withText("Empresa:").first().item->font.italic());
}

// The event belongs to a run and not to a page: three pages raise it once, and generating again
// raises it once more. A caption set in the handler applies to the whole run that follows.
void TestEngine::beforePrintRaisedOncePerGeneration()
{
    Report report(fixture());
    int raised = 0;
    report.setBeforePrint([&](Report &r) {
        ++raised;
        r.setLabelCaption("usuario", QStringLiteral("Usuário: pass %1").arg(raised));
    });
    const MemoryRowSource rows = rowsOf(sameGroup(20));
    const PageDocument first = generate(report, rows);
    QCOMPARE(raised, 1);
    QCOMPARE(ModelProbe(first).textsNamed("usuario"), QStringList(3, "Usuário: pass 1"));
    // The rows are not bound again; the report goes on using the source from the first run.
    const PageDocument second = report.generate();
    QCOMPARE(raised, 2);
    QCOMPARE(ModelProbe(second).textsNamed("usuario"), QStringList(3, "Usuário: pass 2"));
}

// In contrast to the report's own event, a band's event comes with each printing of that band. A
// handler can thus give every copy its own caption, and the change already shows in the copy about
// to be printed.
void TestEngine::bandEventRaisedOnEveryPrintIncludingReprints()
{
    Report report(fixture());
    int raised = 0;
    report.setBandBeforePrint("cabecalhoA", [&](Report &r) {
        ++raised;
        r.setLabelCaption("rotuloA", QStringLiteral("Grupo %1:").arg(raised));
    });
    const MemoryRowSource rows = rowsOf(sameGroup(20));
    const PageDocument doc = generate(report, rows);
    // One group over three pages prints its header once and reprints it twice. The exact count
    // also shows that the event is not raised a second time for the same copy, for instance while
    // heights are being measured.
    QCOMPARE(raised, 3);
    QCOMPARE(ModelProbe(doc).textsNamed("rotuloA"), (QStringList{"Grupo 1:", "Grupo 2:", "Grupo 3:"}));
}

// The outline is a tree of pages, outer groups and inner groups. Titles count pages from 1, while
// the page stored in a node counts from 0.
void TestEngine::outlineHasPagesAndGroups()
{
    Report report(fixture());
    const MemoryRowSource rows = rowsOf(kMixed);
    const PageDocument doc = generate(report, rows);
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.outline.size(), 2);
    const OutlineNode &page1 = doc.outline[0];
    QCOMPARE(page1.title, QString("Página 1"));
    QCOMPARE(page1.children.size(), 1);
    QCOMPARE(page1.children[0].title, QString("A1"));
    QCOMPARE(page1.children[0].level, 0);
    QCOMPARE(page1.children[0].top, 15.0);
    QCOMPARE(page1.children[0].children.size(), 2);
    QCOMPARE(page1.children[0].children[1].title, QString("B2"));
    // The rows of B1 start at 25 mm, two of them take 10 mm and the group's footer 5 mm, so the
    // header of B2 begins at 40.
    QCOMPARE(page1.children[0].children[1].top, 40.0);
    const OutlineNode &page2 = doc.outline[1];
    QCOMPARE(page2.page, 1);
    QCOMPARE(page2.children.size(), 1);
    QCOMPARE(page2.children[0].title, QString("A2"));
    QCOMPARE(page2.children[0].children.size(), 1);
    QCOMPARE(page2.children[0].children[0].page, 1);
}

// A hit names the page, the item's index on that page, the character offset and the rectangle of
// the match. findNext carries on from the hit it is given, so a caller walks through the document
// by passing back the last result.
void TestEngine::textSearchWalksThroughMatches()
{
    Report report(fixture());
    QList<Row> rows = sameGroup(12);
    rows[1].name = "Alfa";
    // Index 10 is the eleventh row and nine rows fit on a page, so this match lies on the second
    // page. The search must cross the page break to find it.
    rows[10].name = "beta alfa";
    const MemoryRowSource source = rowsOf(rows);
    const PageDocument doc = generate(report, source);

    const TextSearch::Hit first = TextSearch::findFirst(doc, "ALFA");
    QVERIFY(first.isValid());
    QCOMPARE(first.page, 0);
    const PageItem &item = doc.pages[0].items[first.item];
    QCOMPARE(item.text, QString("Alfa"));
    QCOMPARE(first.rect.left(), item.rect.left());
    // The rectangle covers the matched characters and not the whole box of the field, so its width
    // is that of the text.
    QVERIFY(qAbs(first.rect.width() - TextMeasurer::width(item.font, "Alfa")) < 0.01);

    const TextSearch::Hit second = TextSearch::findNext(doc, "alfa", first);
    QVERIFY(second.isValid());
    QCOMPARE(second.page, 1);
    // "beta " takes five characters, so the match starts at offset 5, and its rectangle must lie
    // to the right of the item's left edge.
    QCOMPARE(second.offset, 5);
    const PageItem &item2 = doc.pages[1].items[second.item];
    QVERIFY(second.rect.left() > item2.rect.left());
    // After the last match the search ends with an invalid hit; it does not start over from the
    // first page.
    QVERIFY(!TextSearch::findNext(doc, "alfa", second).isValid());
    QVERIFY(!TextSearch::findFirst(doc, "gama").isValid());

    // Right-aligned text: the match ends at the item's right edge.
    const TextSearch::Hit amount = TextSearch::findFirst(doc, "000");
    QVERIFY(amount.isValid());
    const PageItem &value = doc.pages[amount.page].items[amount.item];
    QCOMPARE(value.text, QString("1,000"));
    QVERIFY(qAbs(amount.rect.right() - value.rect.right()) < 0.01);
}

void TestEngine::imageRendering()
{
    Report report(fixture());
    // The picture is twice as wide as it is high and its box is 20 by 8 mm, so filling the box has
    // to distort it.
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    report.setImage("logo", logo);
    const MemoryRowSource rows = rowsOf(kMixed);
    const PageDocument doc = generate(report, rows);
    const auto logos = ModelProbe(doc).named("logo");
    QCOMPARE(logos.size(), doc.pageCount());
    QCOMPARE(logos.first().item->rect, QRectF(75, 5, 20, 8));

    const QImage page = PageRenderer::toImage(doc, 0, 1.0);
    // Pixels per millimetre at zoom 1, from 96 pixels per inch. The page becomes 378 by 303
    // pixels, since fractions are rounded up and nothing is cut off at the edge.
    const qreal px = 96 / 25.4;
    QCOMPARE(page.size(), QSize(qCeil(100 * px), qCeil(80 * px)));
    // The logo is stretched over its box.
    QCOMPARE(page.pixelColor(qRound(76 * px), qRound(6 * px)), QColor(Qt::red));
    QCOMPARE(page.pixelColor(qRound(94 * px), qRound(12.5 * px)), QColor(Qt::red));
    // Silver behind the stamp, white outside it.
    QCOMPARE(page.pixelColor(qRound(69.5 * px), qRound(13.5 * px)), QColor("silver"));
    QCOMPARE(page.pixelColor(qRound(76 * px), qRound(13.5 * px)), QColor(Qt::white));
    // Some dark pixels where the title stands.
    int dark = 0;
    // The shape of the letters depends on the installed fonts, so the test counts dark pixels in
    // the title's area instead of comparing single ones.
    for (int x = qRound(5 * px); x < qRound(40 * px); ++x) {
        for (int y = qRound(5 * px); y < qRound(9 * px); ++y)
            dark += qGray(page.pixel(x, y)) < 128;
    }
    QVERIFY(dark > 20);

    const QImage zoomed = PageRenderer::toImage(doc, 1, 2.0);
    // The zoom is applied before rounding up: the height is 605 pixels, not twice the 303 of the
    // unzoomed page.
    QCOMPARE(zoomed.size(), QSize(qCeil(100 * 2 * px), qCeil(80 * 2 * px)));
    // The document has pages 0 and 1; asking for a page beyond the end gives a null image.
    QVERIFY(PageRenderer::toImage(doc, 2, 1.0).isNull());
}

void TestEngine::paintScalesToAnyDevice()
{
    // Wrapped fields go through the painter's own text layout, the others
    // through glyph runs: both must follow the zoom, whatever the device's dpi.
    Layout layout = fixture();
    layout.detail.elements[0].wordWrap = true;
    Report report(layout);
    const MemoryRowSource rows = rowsOf(kMixed);
    const PageDocument doc = generate(report, rows);
    const qreal zoom = 2.0;
    const QImage expected = PageRenderer::toImage(doc, 0, zoom);

    QImage image(expected.size(), QImage::Format_RGB32); // default resolution, not the zoom's
    image.fill(Qt::white);
    // Guards the test itself: if both images had the same resolution, text that wrongly followed
    // the device's dpi would go unnoticed.
    QVERIFY(image.logicalDpiY() != expected.logicalDpiY());
    {
        // The inner block destroys the painter, and so ends the painting, before the pixels are
        // read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The last argument is the scale in device pixels per millimetre; it is worked out here
        // from the same zoom that was given to toImage.
        PageRenderer::paint(painter, doc.pages[0], zoom * 96 / 25.4);
    }
    // Counts dark pixels in a rectangle. The loops include the last row and column because QRect's
    // right() and bottom() lie inside the rectangle.
    auto darkIn = [](const QImage &img, const QRect &r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    const qreal px = zoom * 96 / 25.4;
    // The first area covers the wrapped names between 25 and 55 mm, the second the title line.
    // Together they exercise both ways of drawing text.
    const QRect names(qRound(10 * px), qRound(25 * px), qRound(40 * px), qRound(30 * px));
    const QRect title(qRound(5 * px), qRound(5 * px), qRound(40 * px), qRound(4 * px));
    for (const QRect &r : {names, title}) {
        const int want = darkIn(expected, r);
        // An empty area would make the comparison below succeed for nothing, so the reference must
        // have ink in it. A tenth of that amount is then allowed for differences in smoothing.
        QVERIFY(want > 20);
        QVERIFY2(qAbs(darkIn(image, r) - want) <= want / 10,
                 qPrintable(QStringLiteral("%1 vs %2").arg(darkIn(image, r)).arg(want)));
    }
}

// Reads the text back out of the finished PDF, so the pages must hold real characters and not just
// a picture of them. The values looked for come from both pages.
void TestEngine::pdfCarriesTheText()
{
    Report report(fixture());
    const MemoryRowSource rows = rowsOf(kMixed);
    const PageDocument doc = generate(report, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath("teste.pdf");
    PdfExporter::write(doc, path);
    const QString text = ModelProbe::pdfText(path);
    QVERIFY2(text.contains("Relatório de Teste"), qPrintable(text));
    QVERIFY(text.contains("-4,50"));
    QVERIFY(text.contains("8,50"));
    QCOMPARE(text.count('\f'), 2); // one form feed per page

    // A folder that does not exist must lead to a ModuleError, so that a failed export does not
    // pass in silence.
    QVERIFY_THROWS_EXCEPTION(ModuleError, PdfExporter::write(doc, dir.filePath("nao/existe/x.pdf")));
}

void TestEngine::printerHonoursPageRange()
{
    Report report(fixture());
    const MemoryRowSource rows = rowsOf(kMixed);
    const PageDocument doc = generate(report, rows);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Writing to a PDF file lets the test run without a physical printer, and the result can be
    // read back as text.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("pagina2.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    // QPrinter counts pages from 1, so this is the document's page with index 1. It holds the
    // grand total but not the row n1.
    printer.setFromTo(2, 2);
    ReportPrinter::print(doc, printer);
    const QString text = ModelProbe::pdfText(dir.filePath("pagina2.pdf"));
    QVERIFY2(text.contains("8,50"), qPrintable(text));
    QVERIFY(!text.contains("n1"));
    // A single form feed means that one page was written, with no blank page in place of the one
    // skipped.
    QCOMPARE(text.count('\f'), 1);
}

// Both answers to the dialog are tried, because cancelling must have no effect beyond the return
// value false.
void TestEngine::printDialogComesFirst_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

// The dialog must appear before the report is generated, so that a cancelled print costs no work.
// The report's event serves as the marker for the start of a generation.
void TestEngine::printDialogComesFirst()
{
    QFETCH(bool, accept);
    Report report(fixture());
    const MemoryRowSource rows = rowsOf(kMixed);
    report.setRowSource(&rows);
    int raised = 0;
    report.setBeforePrint([&](Report &) { ++raised; });

    QTemporaryDir dir;
    const QString path = dir.filePath("impresso.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    bool sawDialog = false;
    // Starts at -1, so a handler that never ran cannot be mistaken for one that saw no generation.
    int raisedWhileDialogOpen = -1;
    // The handler has to be set up before print(), which does not return until the dialog is
    // closed.
    consumo::test::whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        sawDialog = dialog != nullptr;
        raisedWhileDialogOpen = raised;
        if (dialog && accept)
            dialog->accept();
        else
            w->close();
    });
    const bool printed = ReportPrinter::print(report, printer, nullptr);
    QVERIFY(sawDialog);
    QCOMPARE(raisedWhileDialogOpen, 0);
    QCOMPARE(printed, accept);
    // Exactly one generation when accepted, and none when cancelled; the printed pages come from
    // that same run.
    QCOMPARE(raised, accept ? 1 : 0);
    QCOMPARE(QFile::exists(path), accept);
    if (accept)
        QVERIFY(ModelProbe::pdfText(path).contains("8,50"));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included here, after the class.
QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
