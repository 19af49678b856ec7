// The ten report layouts, paginated over fixed rows: page numbers, groups,
// sums, formats, row pitch, repeated headers, keep-together, run-time captions
// and PDF text.
#include "ModelProbe.h"

#include "engine/LayoutReader.h"
#include "engine/MemoryRowSource.h"
#include "pdf/PdfExporter.h"
#include "engine/Report.h"
#include "engine/TextMeasurer.h"
#include "base/ModuleError.h"
#include "support/LayoutRows.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace consumo;
using consumo::test::ModelProbe;

namespace {


// One row of the consumption query, holding just the values the tests vary. The columns that stay
// the same in all sample rows (user, account, period) are filled in by add().
struct Movement {
    QString tipo;
    QString descTipo;
    QString documento;
    int familia;
    QString descFamilia;
    int objeto;
    QString descObjeto;
    int material;
    QString descMaterial;
    QString und;
    double quantidade;
    double valor;
    double unitario;
};

// The four movements overlap on purpose: m1, m2 and m3 share family 10, while m1, m2 and m4 share
// cost object 100. Grouping by family and grouping by object therefore give different sums from
// the same data. Each of the three types occurs, and m3 is negative, so a return has to lower the
// sums.
const Movement m1{"R", "REQUISIÇÃO", "REQ-1", 10, "10 - PARAFUSOS", 100, "100 - MANUTENÇÃO",
                  1, "PARAFUSO M6", "UN", 10, 25.5, 2.55};
const Movement m2{"R", "REQUISIÇÃO", "REQ-2", 10, "10 - PARAFUSOS", 100, "100 - MANUTENÇÃO",
                  2, "PORCA M6", "UN", 1000, 1234.5, 1.2345};
const Movement m3{"D", "DEVOLUÇÃO", "DEV-1", 10, "10 - PARAFUSOS", 200, "200 - PRODUÇÃO",
                  1, "PARAFUSO M6", "UN", -2, -5.1, 2.55};
const Movement m4{"A", "APLICAÇÃO DIRETA", "NF-9", 20, "20 - TINTAS", 100, "100 - MANUTENÇÃO",
                  3, "TINTA AZUL", "GL", 3.5, 350, 100};

void add(MemoryRowSource &rows, const Movement &m)
{
    // Values go in by position and must follow the order of reportColumns(); a new column there
    // needs a value here and in longestValuesKeepTheirBeginning(). The codes are passed as
    // doubles.
    rows.addRow({m.tipo, m.documento, "ANA", double(m.familia), m.descFamilia, double(m.objeto), m.descObjeto,
                 double(m.material), m.descMaterial, m.und, 5.0, "CONTA 5", m.quantidade, m.valor, m.unitario,
                 QDate(2024, 3, 1), QDate(2024, 3, 31), m.descTipo});
}

// The rows in the order of the layout's statement: by family or by cost object.
MemoryRowSource sample(const QString &layout)
{
    MemoryRowSource rows(consumo::test::reportColumns());
    // True for the five layouts whose outer level is the family, ppReport_FAnalitico included. The
    // others get m4 before m3, so the three rows of cost object 100 stay together.
    const bool byFamily = layout.startsWith("ppReport_F");
    for (const Movement &m : byFamily ? QList<Movement>{m1, m2, m3, m4} : QList<Movement>{m1, m2, m4, m3})
        add(rows, m);
    return rows;
}

// 150 rows of one family and cost object, a material each: several pages.
MemoryRowSource manyRows()
{
    MemoryRowSource rows(consumo::test::reportColumns());
    // Each row keeps the quantity 10 of m1, so headersRepeatAfterPageBreak() can count rows by
    // looking for "10,00". Only the material code (1000 to 1149) and the document number change,
    // so no new family, object or type begins on the way.
    for (int i = 0; i < 150; ++i) {
        Movement m = m1;
        m.material = 1000 + i;
        m.documento = QStringLiteral("REQ-%1").arg(i);
        add(rows, m);
    }
    return rows;
}

Report load(const QString &name)
{
    // The layouts are read from the Qt resources linked into the test, not from the disk.
    return Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(name));
}

// Names of the elements the caller fills in at run time. They differ from layout to layout in
// number and even in letter case, so they are looked up rather than built.
struct Names {
    QStringList values; // family, group, material, cost objects, warehouse, value basis, items
    QString user;
    QString image;
};

// Gives the element names of one layout. The table is built on the first call only. A layout that
// is not in it gets empty Names, and the loops over the values would then check nothing, so a new
// layout needs an entry here as well as in kLayouts.
Names namesOf(const QString &layout)
{
    static const QHash<QString, Names> names{
        {"ppReport_F", {{"LblFamilia1", "LblGrupo1", "LblMaterial1", "LblObjetosCusto1", "ppLabelAlmoxarifado1", "ppLbl_ValorUnit0", "LblMateriais1"}, "ppLabel79", "ppImage6"}},
        {"ppReport_FO", {{"LblFamilia2", "LblGrupo2", "LblMaterial2", "LblObjetoCusto2", "LblAlmoxarifado2", "LblValorUnitario2", "LblMateriais2"}, "ppLabel88", "ppImage7"}},
        {"ppReport_FM", {{"lblFamilia3", "lblGrupo3", "lblMaterial3", "lblObjetoCusto3", "lblAlmoxarifado3", "lblValorUnitario3", "lblMateriais3"}, "ppLabel101", "ppImage8"}},
        {"ppReport_FOM", {{"lblFamilia4", "lblGrupo4", "lblMaterial4", "lblObjetoCusto4", "lblAlmoxarifado4", "lblVAlorUnitario4", "lblMateriais4"}, "ppLabel8", "ppImage1"}},
        {"ppReport_OFM", {{"lblFamilia5", "lblGrupo5", "lblMaterial5", "lblObjetoCusto5", "lblAlmoxarifado5", "lblValorUnitario5", "lblMateriais5"}, "ppLabel22", "ppImage2"}},
        {"ppReport_O", {{"lblFamilia6", "lblGrupo6", "lblMaterial6", "lblObjetoCusto6", "lblAlmoxarifado6", "lblVAlorUnitario6", "LblMateriais6"}, "ppLabel67", "ppImage5"}},
        {"ppReport_OF", {{"lblFamilia7", "lblGrupo7", "lblMaterial7", "lblObjetoCusto7", "lblAlmoxarifado7", "lblVAlorUnitario7", "lblMateriais7"}, "ppLabel37", "ppImage3"}},
        {"ppReport_OM", {{"lblFamilia8", "lblGrupo8", "lblMaterial8", "lblObjetoCusto8", "lblAlmoxarifado8", "lblValorUnitario8", "lblMateriais8"}, "ppLabel52", "ppImage4"}},
        {"ppReport_FAnalitico", {{"lblFamilia9", "lblGrupo9", "lblMaterial9", "lblObjetoCusto9", "lblAlmoxarifado9", "lblValorUnitario9", "lblMateriais9"}, "ppLabel125", "ppImage9"}},
        {"ppReport_OAnalitico", {{"lblFamilia10", "lblGrupo10", "lblMaterial10", "lblObjetoCusto10", "lblAlmoxarifado10", "lblVAlorUnitario10", "LblMateriais10"}, "ppLabel144", "ppImage10"}},
    };
    return names.value(layout);
}

// The data rows of nearly every test come from this list. The part of the name after "ppReport_"
// matters: sample() orders its rows by the leading F, and several tests expect other results when
// the name ends in "Analitico".
const QStringList kLayouts{"ppReport_F", "ppReport_FO", "ppReport_FM", "ppReport_FOM", "ppReport_FAnalitico",
                           "ppReport_O", "ppReport_OF", "ppReport_OM", "ppReport_OFM", "ppReport_OAnalitico"};

// Shared by the _data slots of the tests that need nothing but the layout name. The name is also
// the row's tag, so a single layout can be run from the command line.
void addLayoutRows()
{
    QTest::addColumn<QString>("layout");
    for (const QString &name : kLayouts)
        QTest::newRow(qPrintable(name)) << name;
}

} // namespace

// Each test loads a layout, gives it rows held in memory, calls generate() and looks at the
// resulting page model through ModelProbe; only pdfShowsTitleAndTotals() goes on to write a file
// and read it back. Captions, images, events and the clock have to be set before generate(),
// because the pages are built there. The rows are handed over by address, so each test keeps its
// source in scope until the pages exist. Positions and sizes in the model are in millimetres on an
// A4 page, font sizes in points.
class TestReportLayouts : public QObject {
    Q_OBJECT

private slots:
    // The expected amounts are written the Brazilian way, as in "1.234,50". The default locale
    // belongs to the whole process, so it is set once before all tests and cleanupTestCase() sets
    // it to C.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void everyPageNumberedAndTitled_data() { addLayoutRows(); }
    void everyPageNumberedAndTitled();
    void runTimeCaptionsAndLogo_data() { addLayoutRows(); }
    void runTimeCaptionsAndLogo();
    void companyAndPeriodLines_data() { addLayoutRows(); }
    void companyAndPeriodLines();
    void sumsPerGroupAndTotal_data();
    void sumsPerGroupAndTotal();
    void detailRowHeight_data();
    void detailRowHeight();
    void headersRepeatAfterPageBreak_data();
    void headersRepeatAfterPageBreak();
    void typeLevelKeptTogether_data();
    void typeLevelKeptTogether();
    void commitmentCaptionFromTypeHeaderEvent_data();
    void commitmentCaptionFromTypeHeaderEvent();
    void emptyResultGivesBlankPage_data() { addLayoutRows(); }
    void emptyResultGivesBlankPage();
    void pdfShowsTitleAndTotals_data();
    void pdfShowsTitleAndTotals();
    void longestValuesKeepTheirBeginning_data() { addLayoutRows(); }
    void longestValuesKeepTheirBeginning();
};

// Over several pages every page carries the title and its own number after
// "Pag.:", and the rows keep clear of the bottom margin.
void TestReportLayouts::everyPageNumberedAndTitled()
{
    QFETCH(QString, layout);
    Report report = load(layout);
    const MemoryRowSource rows = manyRows();
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();
    // With fewer than three pages there would be no middle page, one that has a break both before
    // and after it.
    QVERIFY(doc.pageCount() >= 3);
    const ModelProbe probe(doc);
    // Only the two analytic layouts carry the suffix in their title.
    const QString title = QStringLiteral("Consumo por Objeto de Custo")
                          + (layout.endsWith("Analitico") ? QStringLiteral(" - Analítico") : QString());
    const auto pagLabels = probe.withText(QStringLiteral("Pag.:"));
    // One caption per page: a page without its footer, or with a doubled one, already fails here.
    QCOMPARE(pagLabels.size(), doc.pageCount());
    for (const ModelProbe::Placed &pag : pagLabels) {
        QVERIFY(probe.pageTexts(pag.page).contains(title));
        QString number;
        // The number is found by its place, not by its name: a text on the same line as "Pag.:",
        // within 0.01 mm, that starts at or after the caption's right edge.
        for (const PageItem &item : doc.pages.at(pag.page).items) {
            if (qAbs(item.rect.top() - pag.item->rect.top()) < 0.01 && item.rect.left() >= pag.item->rect.right() - 0.01)
                number = item.text;
        }
        // The probe counts pages from 0 and the paper from 1, so the item on page index 2 must
        // read "3".
        QCOMPARE(number, QString::number(pag.page + 1));
        // 297 mm is the height of A4 and 6.35 mm the bottom margin, so nothing may reach below
        // 290.65 mm.
        for (const PageItem &item : doc.pages.at(pag.page).items)
            QVERIFY(item.rect.bottom() <= 297 - 6.35 + 0.01);
    }
}

void TestReportLayouts::runTimeCaptionsAndLogo()
{
    QFETCH(QString, layout);
    Report report = load(layout);
    const Names names = namesOf(layout);
    // Every label gets a caption made from its own name, so two labels mixed up in the layout or
    // in the lookup would show.
    QStringList captions;
    for (const QString &label : names.values) {
        captions << QStringLiteral("valor de %1").arg(label);
        report.setLabelCaption(label, captions.last());
    }
    report.setLabelCaption(names.user, "Usuário: ANA");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    report.setImage(names.image, logo);

    const MemoryRowSource rows = sample(layout);
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();
    const ModelProbe probe(doc);
    // Left margin plus the offset of the value column: 35.85 mm for F, FO and FM, 36.25 mm for the
    // other seven.
    const qreal valueLeft = 6.35 + ((layout == "ppReport_F" || layout == "ppReport_FO" || layout == "ppReport_FM") ? 29.5 : 29.9);
    qreal lastTop = 0;
    // The names stand in the order in which their lines follow each other on the page, so each top
    // must be greater than the one before. Each label must also appear exactly once per page, as
    // the header block is repeated.
    for (int i = 0; i < names.values.size(); ++i) {
        const auto items = probe.named(names.values.at(i));
        QCOMPARE(items.size(), doc.pageCount());
        QCOMPARE(items.first().item->text, captions.at(i));
        QCOMPARE(items.first().item->rect.left(), valueLeft);
        QVERIFY(items.first().item->rect.top() > lastTop); // one line under the other
        lastTop = items.first().item->rect.top();
    }
    QCOMPARE(probe.textsNamed(names.user).first(), QString("Usuário: ANA"));
    const auto logos = probe.named(names.image);
    QCOMPARE(logos.size(), doc.pageCount());
    // The item takes the box of the layout, at 7.45 and 7.95 mm, and not the proportions of the
    // picture: the logo is 2:1, the box nearly 3:1.
    QCOMPARE(logos.first().item->rect, QRectF(6.35 + 1.1, 6.35 + 1.6, 42.9, 14.8));

    // A name the layout does not have is a caller's mistake, not data.
    QVERIFY_THROWS_EXCEPTION(ModuleError, report.setImage("ppImage11", logo));
    QVERIFY_THROWS_EXCEPTION(ModuleError, report.setLabelCaption("lblNaoExiste", "x"));
}

void TestReportLayouts::companyAndPeriodLines()
{
    QFETCH(QString, layout);
    Report report = load(layout);
    // The company line comes from a source of its own, beside the rows. The 1 passed to
    // setNamedSource() picks the second row, counting from 0, so the text expected below is
    // company 3 and not " <Todas>".
    MemoryRowSource companies({"CODIGO_EMPRESA", "RAZAO_SOCIAL"});
    companies.addRow({0.0, " <Todas>"});
    companies.addRow({3.0, "(3) - METALURGICA EXEMPLO LTDA"});
    report.setNamedSource("ppBDEEmp", &companies, 1);
    const MemoryRowSource rows = sample(layout);
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();
    // contains() on a string list compares whole texts, so short entries such as "a" and "1" match
    // only an item that reads exactly that. The two dates are the period columns that add() puts
    // in every row.
    const QStringList texts = doc.pages.first().texts();
    for (const QString &expected : QStringList{"Empresa:", "Período:", "Família:", "Grupo:", "Material:", "Objetos de Custo:",
                                    "Almoxarifado:", "Valor Unitário Por:", "Materiais:", "SUP051",
                                    "(3) - METALURGICA EXEMPLO LTDA", "01/03/2024", "a", "31/03/2024", "Emissão:",
                                    "Pag.:", "1"})
        QVERIFY2(texts.contains(expected), qPrintable(expected));
    const auto stamp = ModelProbe(doc).withText("SUP051");
    QCOMPARE(stamp.first().item->background, QColor("silver"));
    QVERIFY(stamp.first().item->font.bold());
}

void TestReportLayouts::sumsPerGroupAndTotal_data()
{
    // An empty outer or inner name means that the test checks no sum at that level for the layout.
    // The lists hold one entry per group, in the order the groups are printed.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("outer");
    QTest::addColumn<QStringList>("outerValues");
    QTest::addColumn<QStringList>("outerQuantities");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<QStringList>("innerValues");

    // Family 10 is m1 + m2 + m3: 25.5 + 1234.5 - 5.1 = 1254.90, with quantity 10 + 1000 - 2 =
    // 1008. Family 20 is m4 alone.
    const QStringList famValues{"1.254,90", "350,00"};
    const QStringList famQuantities{"1.008,00", "3,50"};
    // Cost object 100 is m1 + m2 + m4: 25.5 + 1234.5 + 350 = 1610.00, with quantity 10 + 1000 +
    // 3.5 = 1013.50. Cost object 200 is the return m3 alone.
    const QStringList objValues{"1.610,00", "-5,10"};
    const QStringList objQuantities{"1.013,50", "-2,00"};
    QTest::newRow("F") << "ppReport_F" << "" << QStringList{} << QStringList{} << "" << QStringList{};
    QTest::newRow("FO") << "ppReport_FO" << "Familia" << famValues << famQuantities << "" << QStringList{};
    QTest::newRow("FM") << "ppReport_FM" << "Familia" << famValues << famQuantities << "" << QStringList{};
    // Family 10 splits into object 100 (25.5 + 1234.5 = 1260) and object 200 (-5.1); family 20 has
    // object 100 only. The layouts by object below give the same three sums, but with 350,00
    // second, following the other row order of sample().
    QTest::newRow("FOM") << "ppReport_FOM" << "Familia" << famValues << famQuantities << "ObjetoCusto"
                         << QStringList{"1.260,00", "-5,10", "350,00"};
    QTest::newRow("FAnalitico") << "ppReport_FAnalitico" << "Familia" << famValues << famQuantities
                                << "ObjetoCusto" << QStringList{"1.260,00", "-5,10", "350,00"};
    QTest::newRow("O") << "ppReport_O" << "" << QStringList{} << QStringList{} << "" << QStringList{};
    QTest::newRow("OF") << "ppReport_OF" << "ObjetoCusto" << objValues << objQuantities << "" << QStringList{};
    QTest::newRow("OM") << "ppReport_OM" << "ObjetoCusto" << objValues << objQuantities << "" << QStringList{};
    QTest::newRow("OFM") << "ppReport_OFM" << "ObjetoCusto" << objValues << objQuantities << "Familia"
                         << QStringList{"1.260,00", "350,00", "-5,10"};
    QTest::newRow("OAnalitico") << "ppReport_OAnalitico" << "ObjetoCusto" << objValues << objQuantities
                                << "Familia" << QStringList{"1.260,00", "350,00", "-5,10"};
}

void TestReportLayouts::sumsPerGroupAndTotal()
{
    QFETCH(QString, layout);
    QFETCH(QString, outer);
    QFETCH(QStringList, outerValues);
    QFETCH(QStringList, outerQuantities);
    QFETCH(QString, inner);
    QFETCH(QStringList, innerValues);

    Report report = load(layout);
    const MemoryRowSource rows = sample(layout);
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();
    const ModelProbe probe(doc);
    if (!outer.isEmpty()) {
        // The sum elements are named after their group, as in "sumValorFamilia". Comparing the
        // whole list also checks the number of groups and that each sum starts again from zero.
        QCOMPARE(probe.textsNamed("sumValor" + outer), outerValues);
        QCOMPARE(probe.textsNamed("sumQuantidade" + outer), outerQuantities);
    }
    if (!inner.isEmpty())
        QCOMPARE(probe.textsNamed("sumValor" + inner), innerValues);
    // The grand totals do not depend on the grouping, so all ten layouts must print the same ones,
    // and once only: 10 + 1000 - 2 + 3.5 = 1011.50 and 25.5 + 1234.5 - 5.1 + 350 = 1604.90.
    QCOMPARE(probe.textsNamed("sumQuantidadeTotal"), QStringList{"1.011,50"});
    QCOMPARE(probe.textsNamed("sumValorTotal"), QStringList{"1.604,90"});
    QVERIFY(probe.named("sumValorTotal").first().item->font.bold());
    // Detail formats: amounts with two places, unit values with three.
    const QStringList texts = doc.pages.first().texts();
    // "2,550" and "100,000" are the unit values 2.55 and 100 with three places; the comma is the
    // decimal sign, so the latter is one hundred.
    for (const QString &expected : QStringList{"1.000,00", "1.234,50", "2,550", "100,000", "-2,00", "-5,10", "Total"})
        QVERIFY2(texts.contains(expected), qPrintable(expected));
}

void TestReportLayouts::detailRowHeight_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<double>("height");
    for (const QString &name : kLayouts) {
        // Expected distance in millimetres from one detail row to the next.
        double h = 3.7;
        if (name == "ppReport_OM")
            h = 13.2;
        else if (name == "ppReport_FOM" || name == "ppReport_OFM" || name.endsWith("Analitico"))
            h = 3.2;
        QTest::newRow(qPrintable(name)) << name << h;
    }
}

void TestReportLayouts::detailRowHeight()
{
    QFETCH(QString, layout);
    QFETCH(double, height);
    Report report = load(layout);
    const MemoryRowSource rows = sample(layout);
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();
    const ModelProbe probe(doc);
    // The first two rows stand in one group at every level.
    const auto first = probe.withText("10,00");
    // m1 and m2 are found by their quantities, 10 and 1000. Each must occur once, or the
    // difference below could be taken between the wrong items.
    const auto second = probe.withText("1.000,00");
    QCOMPARE(first.size(), 1);
    QCOMPARE(second.size(), 1);
    // No header or footer can come between the two rows, so the distance between their tops is the
    // height of one detail band. QCOMPARE on doubles allows for rounding.
    QCOMPARE(second.first().item->rect.top() - first.first().item->rect.top(), height);
}

void TestReportLayouts::headersRepeatAfterPageBreak_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("onEveryPage");
    // Column captions that all ten layouts share. The group texts added to them can be asked for
    // on every page because manyRows() never changes family, object or type.
    const QStringList captions{"Quantidade", "Valor"};
    QTest::newRow("F") << "ppReport_F" << captions + QStringList{"Família", "Valor Unitário"};
    QTest::newRow("FO") << "ppReport_FO" << captions + QStringList{"Família:", "10 - PARAFUSOS", "Objeto Custo"};
    QTest::newRow("FM") << "ppReport_FM" << captions + QStringList{"Família:", "10 - PARAFUSOS", "Material"};
    QTest::newRow("FOM") << "ppReport_FOM" << captions + QStringList{"Família:", "10 - PARAFUSOS", "Objeto Custo:", "100 - MANUTENÇÃO", "Und"};
    QTest::newRow("FAnalitico") << "ppReport_FAnalitico" << captions + QStringList{"10 - PARAFUSOS", "100 - MANUTENÇÃO", "Tipo:", "REQUISIÇÃO", "Documento", "Vlr. Unitário", "Conta Contábil"};
    QTest::newRow("O") << "ppReport_O" << captions + QStringList{"Objeto Custo"};
    QTest::newRow("OF") << "ppReport_OF" << captions + QStringList{"Objeto Custo:", "100 - MANUTENÇÃO", "Objeto Custo", "Família"};
    QTest::newRow("OM") << "ppReport_OM" << captions + QStringList{"Objeto Custo:", "100 - MANUTENÇÃO", "Código"};
    QTest::newRow("OFM") << "ppReport_OFM" << captions + QStringList{"100 - MANUTENÇÃO", "Família:", "10 - PARAFUSOS", "Material"};
    QTest::newRow("OAnalitico") << "ppReport_OAnalitico" << captions + QStringList{"100 - MANUTENÇÃO", "10 - PARAFUSOS", "Tipo:", "REQUISIÇÃO", "Usuário"};
}

void TestReportLayouts::headersRepeatAfterPageBreak()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, onEveryPage);
    Report report = load(layout);
    const MemoryRowSource rows = manyRows();
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();
    const ModelProbe probe(doc);
    QVERIFY(doc.pageCount() >= 3);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList texts = probe.pageTexts(p);
        for (const QString &expected : onEveryPage)
            QVERIFY2(texts.contains(expected), qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(expected)));
    }
    // No row runs into the page footer's space, and every row is printed once.
    const qreal footerTop = 297 - 6.35 - report.layout().pageFooter.height;
    // All 150 rows have the quantity 10, so this count shows both a row lost at a page break and
    // one printed twice.
    const auto quantities = probe.withText("10,00");
    QCOMPARE(quantities.size(), 150);
    for (const auto &q : quantities)
        QVERIFY(q.item->rect.bottom() <= footerTop + 0.01);
}

void TestReportLayouts::typeLevelKeptTogether_data()
{
    // Only the analytic layouts group by movement type.
    QTest::addColumn<QString>("layout");
    QTest::newRow("FAnalitico") << "ppReport_FAnalitico";
    QTest::newRow("OAnalitico") << "ppReport_OAnalitico";
}

void TestReportLayouts::typeLevelKeptTogether()
{
    QFETCH(QString, layout);
    // However many requisitions come first, the ten returns that follow
    // share one page with their type header.
    int splitWithout = 0;
    // Each step moves the start of the returns one row further down, so over the 31 runs they
    // begin at different distances from the end of a page.
    for (int requisitions = 50; requisitions <= 80; ++requisitions) {
        MemoryRowSource rows(consumo::test::reportColumns());
        for (int i = 0; i < requisitions; ++i) {
            // Requisitions and returns share family and cost object; only the type changes, so the
            // type level is the only one that starts a new group.
            Movement m = m1;
            m.documento = QStringLiteral("REQ-%1").arg(i);
            add(rows, m);
        }
        for (int i = 0; i < 10; ++i) {
            Movement m = m1;
            m.tipo = "D";
            m.descTipo = "DEVOLUÇÃO";
            m.documento = QStringLiteral("DEV-%1").arg(i);
            m.quantidade = -1;
            add(rows, m);
        }
        Report report = load(layout);
        report.setRowSource(&rows);
        const PageDocument doc = report.generate();
        const ModelProbe probe(doc);
        // Each return must be on the page where its type header first appears. Comparing with the
        // header's page also catches a header left alone at the foot of the page before.
        const int headerPage = probe.withText("DEVOLUÇÃO").first().page;
        for (int i = 0; i < 10; ++i)
            QCOMPARE(probe.withText(QStringLiteral("DEV-%1").arg(i)).first().page, headerPage);

        // The same layout and rows once more, with keepTogether switched off on a copy for the
        // last group in the list. This is the control run: it shows whether the returns would have
        // been split without the setting.
        Layout loose = report.layout();
        loose.groups.last().keepTogether = false;
        Report looseReport(loose);
        looseReport.setRowSource(&rows);
        const PageDocument looseDoc = looseReport.generate();
        const ModelProbe looseProbe(looseDoc);
        // The rows print in order, so the first and the last return being on different pages is
        // enough to tell a split.
        if (looseProbe.withText("DEV-0").first().page != looseProbe.withText("DEV-9").first().page)
            ++splitWithout;
    }
    // Without keep-together some of these runs do split the returns: the range crosses a page end.
    QVERIFY(splitWithout > 0);
}

void TestReportLayouts::commitmentCaptionFromTypeHeaderEvent_data()
{
    // The band whose event is used and the label it changes have different names in the two
    // layouts.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("label");
    QTest::newRow("FAnalitico") << "ppReport_FAnalitico" << "ppGroupHeaderBand11" << "ppLabel156";
    QTest::newRow("OAnalitico") << "ppReport_OAnalitico" << "ppGroupHeaderBand14" << "ppLabel157";
}

void TestReportLayouts::commitmentCaptionFromTypeHeaderEvent()
{
    QFETCH(QString, layout);
    QFETCH(QString, band);
    QFETCH(QString, label);
    Report report = load(layout);
    int raised = 0;
    // The handler runs inside generate(), just before the band is printed, and captures locals by
    // reference, so these must still exist at that point. A caption set here must already show in
    // the band about to be printed.
    report.setBandBeforePrint(band, [&](Report &r) {
        ++raised;
        r.setLabelCaption(label, "Código Empenho");
    });
    const MemoryRowSource rows = sample(layout);
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();
    // m1 and m2 form one type group, m3 and m4 one each, in either row order. A count above 3
    // would mean that the event is also raised when no new group is printed.
    QCOMPARE(raised, 3); // three type groups in the sample
    const auto captions = ModelProbe(doc).named(label);
    QCOMPARE(captions.size(), 3);
    for (const auto &c : captions)
        QCOMPARE(c.item->text, QString("Código Empenho"));
}

void TestReportLayouts::emptyResultGivesBlankPage()
{
    QFETCH(QString, layout);
    Report report = load(layout);
    const MemoryRowSource rows(consumo::test::reportColumns());
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();
    // Without rows there is still one page, so that callers have something to show, but it carries
    // no title, header or footer.
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.pages.first().items.isEmpty());
}

void TestReportLayouts::pdfShowsTitleAndTotals_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("title");
    for (const QString &name : kLayouts) {
        QTest::newRow(qPrintable(name))
            << name << (name.endsWith("Analitico") ? "Consumo por Objeto de Custo - Analítico"
                                                   : "Consumo por Objeto de Custo");
    }
}

void TestReportLayouts::pdfShowsTitleAndTotals()
{
    QFETCH(QString, layout);
    QFETCH(QString, title);
    Report report = load(layout);
    const MemoryRowSource rows = sample(layout);
    report.setRowSource(&rows);
    // The clock is fixed before generate() so that the time of issue is known in advance: it must
    // come out as "02/04/2024 09:30".
    report.setClock([] { return QDateTime(QDate(2024, 4, 2), QTime(9, 30)); });
    // The directory and the PDF in it are removed when this goes out of scope, so the text is read
    // back before the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(layout + ".pdf");
    PdfExporter::write(report.generate(), path);
    const QString text = ModelProbe::pdfText(path);
    QVERIFY2(text.contains(title), qPrintable(text));
    // The plain title is the beginning of the analytic one, so finding it does not prove that the
    // right title was printed; the suffix must be absent as well.
    if (!layout.endsWith("Analitico"))
        QVERIFY(!text.contains("Analítico"));
    for (const QString &expected : QStringList{"Total", "1.011,50", "1.604,90", "SUP051", "02/04/2024 09:30", "Pag.:"})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

// The moc output is included here because the Q_OBJECT class is declared in a .cpp file. The last
// test is defined below it, in the same translation unit.
QTEST_MAIN(TestReportLayouts)
#include "tst_reportlayouts.moc"

// The longest values the demo data and the statements give, in every column
// and in the captions the run writes: whatever prints fits its box, keeps its
// beginning, and loses its end only at the smallest size.
void TestReportLayouts::longestValuesKeepTheirBeginning()
{
    QFETCH(QString, layout);
    // The smallest size in points to which a text may be shrunk before it is cut.
    const qreal floor = 5.0;
    struct Long {
        QString documento, usuario, familia, objeto, material, und, empenho;
        double codigoMaterial, codigoEmpenho, quantidade, valor, unitario;
    };
    // The first entry has the widest numbers, negative and with many digits. Its unit value
    // 99999.9999 even gains a digit when rounded to three places: 100.000,000. The last entry has
    // no commitment text, which covers the empty column.
    const QList<Long> longest{
        {"DEV 2026/469", "TCARVALHO", "13 - Serviços de Manutenção",
         "1433 - Turno noturno - Linha de produção - Administração Cascavel",
         "Revisão de empilhadeira econômico 1300", "SV", "Empenho 110/2025 - Contrato de manutenção",
         1300, 110, -98765.43, -987654321.98, 99999.9999},
        {"REQ 2026/250000", "AOLIVEIRA", "7 - Material de Escritório",
         "4433 - Turno noturno - Linha de produção - Logística Londrina",
         "Manutenção de compressor importado 1299", "M3", "Empenho 200/2026 - Reforma do galpão",
         1299, 200, 123456.78, 2088053.82, 14.974},
        {"NF 999999", "JSILVA", "7 - Material de Escritório",
         "4433 - Turno noturno - Linha de produção - Logística Londrina",
         "Protetor auricular reforçado 1288", "UN", QString(), 1288, 0, 1, 14.97, 14.974},
    };
    MemoryRowSource rows(consumo::test::reportColumns());
    // Same column order as in add(), with the commitment code and text where add() puts 5.0 and
    // "CONTA 5". Type, family code and object code are the same in all three rows.
    for (const Long &l : longest)
        rows.addRow({"D", l.documento, l.usuario, 13.0, l.familia, 1433.0, l.objeto, l.codigoMaterial, l.material,
                     l.und, l.codigoEmpenho, l.empenho, l.quantidade, l.valor, l.unitario, QDate(2026, 11, 1),
                     QDate(2026, 11, 30), "APLICAÇÃO DIRETA"});
    Report report = load(layout);
    const Names names = namesOf(layout);
    QStringList codes;
    // Sixty codes from 1111 to 1524. Joined with ", " they make 358 characters, far more than one
    // line can hold, so the cost object caption has to be cut.
    for (int i = 0; i < 60; ++i)
        codes << QString::number(1111 + i * 7);
    // In the order of Names::values, since the loop below pairs the two lists by index; a value
    // added there needs a caption here.
    const QStringList captions{"13 - Serviços de Manutenção", "131 - Serviços de Manutenção - Linha pesada",
                               "1300 - Revisão de empilhadeira econômico 1300", codes.join(", "),
                               "(11) -Almoxarifado Manutenção", "Média", "Ambos"};
    for (int i = 0; i < names.values.size(); ++i)
        report.setLabelCaption(names.values.at(i), captions.at(i));
    report.setLabelCaption(names.user, "Usuário: KARVO_USUARIO_COM_NOME_MUITO_LONGO_DE_SESSAO");
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();

    // The texts that may be cut. Amounts, units and the user caption are not in the list, so an
    // ellipsis on one of them fails the test: those may shrink but must print whole.
    QStringList whole = captions;
    for (const Long &l : longest)
        whole << l.documento << l.usuario << l.familia << l.objeto << l.material << l.empenho;
    bool sawDocument = false;
    for (const Page &page : doc.pages) {
        for (const PageItem &item : page.items) {
            // Wrapped items spread over several lines, so the width of their text as a single line
            // says nothing about whether they fit.
            if (item.kind != PageItem::Kind::Text || item.wordWrap || item.text.isEmpty())
                continue;
            const QString where = QStringLiteral("%1 \"%2\" at %3 mm, %4 pt")
                                      .arg(item.elementName, item.text).arg(item.rect.left()).arg(item.font.pointSizeF());
            QVERIFY2(TextMeasurer::width(item.font, item.text) <= item.rect.width() + 1e-6, qPrintable(where));
            // From the left margin to the 210 mm width of A4.
            QVERIFY2(item.rect.left() >= 6.35 - 1e-6 && item.rect.right() <= 210, qPrintable(where)); // on the paper
            QVERIFY2(item.font.pointSizeF() >= floor, qPrintable(where));
            if (item.text.endsWith(QChar(0x2026))) {
                // A text may end in an ellipsis only once it has been shrunk to the floor; a cut
                // at a larger size means that shrinking stopped too early.
                QCOMPARE(item.font.pointSizeF(), floor);
                // Without the ellipsis, what is left must be the beginning of one of the full
                // texts: "1433 - Turno" would pass, a text that lost its start would not.
                const QString kept = item.text.chopped(1);
                QVERIFY2(std::any_of(whole.cbegin(), whole.cend(), [&](const QString &w) { return w.startsWith(kept); }),
                         qPrintable(where));
            }
            // The comparison is with the full text, so a number that was shrunk counts and one
            // that was cut does not.
            sawDocument = sawDocument || item.text == "DEV 2026/469";
        }
    }
    // The document column of the detailed layouts shows a return's whole number.
    QCOMPARE(sawDocument, layout.endsWith("Analitico"));
}
