// Export columns of the ten layouts: the caption each layout prints over a
// column (or the statement's name), and spreadsheet formats from display formats.
#include "engine/LayoutElement.h"
#include "engine/Report.h"
#include "export/LayoutColumns.h"
#include "export/SpreadsheetFormat.h"
#include "reports/ReportLayoutLabels.h"

#include <QtTest>

using namespace consumo;

// Lets test data carry a Kind, which spreadsheetFormats_data() needs for its column. The macro has
// to stand at global scope, before the first use, hence the qualified name.
Q_DECLARE_METATYPE(consumo::ExportColumn::Kind)

namespace {

using Kind = ExportColumn::Kind;

// Result columns of the four statements, in their order.
const QHash<QString, QStringList> kStatementFields{
    {"Q_Relatorio",
     {"TIPO", "DOCUMENTO", "USUARIO", "CODIGO_FAMILIA", "DESC_FAMILIA", "DESC_OBJETO_CUSTO", "CODIGO_MATERIAL",
      "DESC_MATERIAL", "UND_MATERIAL", "QUANTIDADE", "VALOR", "VALOR_UNITARIO_MEDIO", "P_DATA_INICIAL",
      "P_DATA_FINAL", "DESC_TIPO"}},
    {"Q_RelatorioDetalhe",
     {"TIPO", "DOCUMENTO", "USUARIO", "CODIGO_FAMILIA", "DESC_FAMILIA", "DESC_OBJETO_CUSTO", "CODIGO_EMPENHO",
      "CODIGO_MATERIAL", "DESC_MATERIAL", "UND_MATERIAL", "QUANTIDADE", "VALOR", "VALOR_UNITARIO_MEDIO",
      "P_DATA_INICIAL", "P_DATA_FINAL", "DESC_TIPO", "DESC_EMPENHO"}},
    {"Q_RelatorioObjetoCusto",
     {"TIPO", "DOCUMENTO", "USUARIO", "CODIGO_OBJETO_CUSTO", "DESC_OBJETO_CUSTO", "CLASSIFICACAO_OBJETO",
      "CODIGO_FAMILIA", "DESC_FAMILIA", "CODIGO_MATERIAL", "DESC_MATERIAL", "UND_MATERIAL", "QUANTIDADE", "VALOR",
      "VALOR_UNITARIO_MEDIO", "DESC_TIPO", "P_DATA_INICIAL", "P_DATA_FINAL"}},
    {"Q_RelatorioObjetoCustoDetalhe",
     {"TIPO", "DOCUMENTO", "USUARIO", "CODIGO_OBJETO_CUSTO", "DESC_OBJETO_CUSTO", "CLASSIFICACAO_OBJETO",
      "CODIGO_EMPENHO", "CODIGO_FAMILIA", "DESC_FAMILIA", "CODIGO_MATERIAL", "DESC_MATERIAL", "UND_MATERIAL",
      "QUANTIDADE", "VALOR", "VALOR_UNITARIO_MEDIO", "DESC_TIPO", "P_DATA_INICIAL", "P_DATA_FINAL", "DESC_EMPENHO"}},
};

// Takes the bare layout name: "ppReport_F" is read from ":/layouts/ppReport_F.json" in the
// program's resources.
Report load(const QString &layout)
{
    return Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(layout));
}

// "FIELD=Header" for every column, in order.
QStringList described(const QList<ExportColumn> &columns)
{
    // Field and header in one text let a single QCOMPARE check order, fields and captions, and a
    // failure shows the first pair that differs, such as "VALOR=Valor".
    QStringList out;
    for (const ExportColumn &c : columns)
        out << c.field + u'=' + c.header;
    return out;
}

} // namespace

// QtTest pairs a slot with its _data slot by name and runs it once per row;
// printOrderAndSpelling() has none and runs once. A renamed slot needs its partner renamed too.
class TestLayoutColumns : public QObject {
    Q_OBJECT

private slots:
    void headers_data();
    void headers();
    void formats_data();
    void formats();
    void runTimeCaption_data();
    void runTimeCaption();
    void printOrderAndSpelling();
    void spreadsheetFormats_data();
    void spreadsheetFormats();
};

// What the printed rows show, in the order a reader meets it: the period of
// the page header, the group levels, then the detail row left to right; every
// header a caption, none repeated.
void TestLayoutColumns::headers_data()
{
    // Names and types have to match the QFETCH lines of headers(), and the rows below stream their
    // values in this order.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("expected");

    // The unit value stands before VALOR although the statements return it after, so these rows
    // also prove that the order comes from the layout.
    const QStringList amounts{"QUANTIDADE=Quantidade", "VALOR_UNITARIO_MEDIO=Valor Unitário", "VALOR=Valor"};
    const QStringList materials{"CODIGO_MATERIAL=Código", "DESC_MATERIAL=Material", "UND_MATERIAL=Und"};
    // The detail layouts word their captions differently: the material code is "Código Material"
    // here, not "Código", since a second code stands in the same row, and the unit value is "Vlr.
    // Unitário".
    const QStringList documentLines{"DOCUMENTO=Documento", "USUARIO=Usuário", "CODIGO_MATERIAL=Código Material",
                                    "DESC_MATERIAL=Material", "UND_MATERIAL=Und",
                                    "CODIGO_EMPENHO=Código Conta Contábil", "DESC_EMPENHO=Conta Contábil",
                                    "QUANTIDADE=Quantidade", "VALOR_UNITARIO_MEDIO=Vlr. Unitário", "VALOR=Valor"};
    QTest::newRow("ppReport_F") << "ppReport_F" << "Q_Relatorio" << QStringList{"DESC_FAMILIA=Família"} + amounts;
    QTest::newRow("ppReport_FO") << "ppReport_FO" << "Q_Relatorio"
                                 << QStringList{"DESC_FAMILIA=Família", "DESC_OBJETO_CUSTO=Objeto Custo"} + amounts;
    QTest::newRow("ppReport_FM") << "ppReport_FM" << "Q_Relatorio"
                                 << QStringList{"DESC_FAMILIA=Família"} + materials + amounts;
    QTest::newRow("ppReport_FOM") << "ppReport_FOM" << "Q_Relatorio"
                                  << QStringList{"DESC_FAMILIA=Família", "DESC_OBJETO_CUSTO=Objeto Custo"} + materials
                                         + amounts;
    QTest::newRow("ppReport_FAnalitico")
        << "ppReport_FAnalitico" << "Q_RelatorioDetalhe"
        << QStringList{"DESC_FAMILIA=Família", "DESC_OBJETO_CUSTO=Objeto Custo", "DESC_TIPO=Tipo"} + documentLines;
    QTest::newRow("ppReport_O") << "ppReport_O" << "Q_RelatorioObjetoCusto"
                                << QStringList{"DESC_OBJETO_CUSTO=Objeto Custo"} + amounts;
    // The one layout here with a column for the cost object's code beside its description.
    QTest::newRow("ppReport_OF") << "ppReport_OF" << "Q_RelatorioObjetoCusto"
                                 << QStringList{"DESC_OBJETO_CUSTO=Objeto Custo",
                                                "CODIGO_OBJETO_CUSTO=Código Objeto Custo", "DESC_FAMILIA=Família"}
                                        + amounts;
    QTest::newRow("ppReport_OM") << "ppReport_OM" << "Q_RelatorioObjetoCusto"
                                 << QStringList{"DESC_OBJETO_CUSTO=Objeto Custo"} + materials + amounts;
    QTest::newRow("ppReport_OFM") << "ppReport_OFM" << "Q_RelatorioObjetoCusto"
                                  << QStringList{"DESC_OBJETO_CUSTO=Objeto Custo", "DESC_FAMILIA=Família"} + materials
                                         + amounts;
    // Same document lines as ppReport_FAnalitico, but the group levels are turned round: cost
    // object first, then family.
    QTest::newRow("ppReport_OAnalitico")
        << "ppReport_OAnalitico" << "Q_RelatorioObjetoCustoDetalhe"
        << QStringList{"DESC_OBJETO_CUSTO=Objeto Custo", "DESC_FAMILIA=Família", "DESC_TIPO=Tipo"} + documentLines;
}

void TestLayoutColumns::headers()
{
    QFETCH(QString, layout);
    QFETCH(QString, statement);
    QFETCH(QStringList, expected);
    // The period opens the list for all ten layouts, so it is added here and not in the rows;
    // ppReport_F thus expects six columns, two dates, the family and three amounts. The
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(described(LayoutColumns::describe(load(layout), kStatementFields.value(statement),
                                               ReportLayoutLabels::exportHeaders())),
             (QStringList{"P_DATA_INICIAL=Data Inicial", "P_DATA_FINAL=Data Final"} + expected));
}

void TestLayoutColumns::formats_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("statement");
    // "ppReport_" has nine characters, so name[9] is the first letter after it: F for the layouts
    // led by family, which read Q_Relatorio, and O for those led by cost object.
    for (const char *name : {"ppReport_F", "ppReport_FO", "ppReport_FM", "ppReport_FOM", "ppReport_O", "ppReport_OF",
                             "ppReport_OM", "ppReport_OFM"})
        QTest::newRow(name) << name << (name[9] == 'F' ? "Q_Relatorio" : "Q_RelatorioObjetoCusto");
    // The two detail layouts are added by hand, because the letter test above would give them the
    // statements without document detail.
    QTest::newRow("ppReport_FAnalitico") << "ppReport_FAnalitico" << "Q_RelatorioDetalhe";
    QTest::newRow("ppReport_OAnalitico") << "ppReport_OAnalitico" << "Q_RelatorioObjetoCustoDetalhe";
}

// Amounts with two decimals, unit values with three, the echoed period as
// dates; every other column as its values come.
void TestLayoutColumns::formats()
{
    QFETCH(QString, layout);
    QFETCH(QString, statement);
    struct Expected {
        Kind kind;
        QString format;
        int decimals;
    };
    // A field missing here is expected to be Plain. The -1 goes with columns that have no number
    // format.
    const QHash<QString, Expected> special{
        {"QUANTIDADE", {Kind::Number, "#,##0.00", 2}},
        {"VALOR", {Kind::Number, "#,##0.00", 2}},
        {"VALOR_UNITARIO_MEDIO", {Kind::Number, "#,##0.000", 3}},
        {"P_DATA_INICIAL", {Kind::Date, "dd/mm/yyyy", -1}},
        {"P_DATA_FINAL", {Kind::Date, "dd/mm/yyyy", -1}},
    };
    // The loop checks just the columns that come back, so a lost amount would go unnoticed in it;
    // counting the number columns catches that.
    int numbers = 0;
    // Called without the export headers, as kinds, formats and decimals are all this test looks
    // at.
    for (const ExportColumn &c : LayoutColumns::describe(load(layout).layout(), kStatementFields.value(statement))) {
        const Expected expected = special.value(c.field, {Kind::Plain, QString(), -1});
        QVERIFY2(c.kind == expected.kind, qPrintable(c.field));
        QCOMPARE(c.cellFormat, expected.format);
        QCOMPARE(c.maxDecimals, expected.decimals);
        // For amounts the minimum equals the maximum, 2 or 3; for dates and plain columns qMax
        // turns the -1 into 0.
        QCOMPARE(c.minDecimals, qMax(0, expected.decimals));
        numbers += c.kind == Kind::Number ? 1 : 0;
    }
    QCOMPARE(numbers, 3);
}

// The commitment caption is written while the report prints; the export
// takes whatever the report holds, and the code beside it keeps a header of
// its own under either caption.
void TestLayoutColumns::runTimeCaption_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("expected");
    // The same caption sits in a label with a different name in each detail layout, so the label
    // travels with its layout.
    for (const auto &[layout, label] : {std::pair{"ppReport_FAnalitico", "ppLabel156"},
                                        std::pair{"ppReport_OAnalitico", "ppLabel157"}}) {
        // addRow() formats the row name like printf, which newRow() does not. The expected list
        // holds the headers of CODIGO_MATERIAL, CODIGO_EMPENHO and DESC_EMPENHO, in that order.
        QTest::addRow("%s unified", layout) << layout << label << "Conta Contábil"
            << QStringList{"Código Material", "Código Conta Contábil", "Conta Contábil"};
        // Here the description's caption is already "Código Empenho", so the code beside it has to
        // settle for plain "Código" to keep the two apart.
        QTest::addRow("%s commitment", layout) << layout << label << "Código Empenho"
            << QStringList{"Código Material", "Código", "Código Empenho"};
    }
}

void TestLayoutColumns::runTimeCaption()
{
    QFETCH(QString, layout);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QStringList, expected);
    Report report = load(layout);
    // Has to come before describe(), which reads the captions from the report it is given.
    report.setLabelCaption(label, caption);
    const QStringList fields = kStatementFields.value(layout == "ppReport_FAnalitico" ? "Q_RelatorioDetalhe"
                                                                                        : "Q_RelatorioObjetoCustoDetalhe");
    QHash<QString, QString> headers;
    QSet<QString> seen;
    for (const ExportColumn &c : LayoutColumns::describe(report, fields, ReportLayoutLabels::exportHeaders())) {
        headers.insert(c.field, c.header);
        // Checked before the insert below, or each header would collide with itself.
        QVERIFY2(!seen.contains(c.header), qPrintable(c.header));
        seen.insert(c.header);
        // A header equal to the field name means that no caption was found and the statement's
        // name was used instead.
        QVERIFY2(c.header != c.field, qPrintable(c.field));
    }
    // value() gives an empty string for a field that was not exported, so a missing column fails
    // here as well.
    QCOMPARE((QStringList{headers.value("CODIGO_MATERIAL"), headers.value("CODIGO_EMPENHO"),
                          headers.value("DESC_EMPENHO")}),
             expected);
    // The run-time caption must leave the neighbouring headers alone.
    QCOMPARE(headers.value("DESC_TIPO"), QString("Tipo"));
}

// Only the fields the layout prints, in its order, spelled as the rows spell them.
void TestLayoutColumns::printOrderAndSpelling()
{
    // EXTRA is dropped because the layout does not print it, and QUANTIDADE, which it does print,
    // gets no column because the rows lack it. Matching ignores case. Without the export headers
    // the period keeps the layout's own caption, "Período".
    const QList<ExportColumn> columns =
        LayoutColumns::describe(load("ppReport_F").layout(), {"valor", "EXTRA", "desc_familia", "p_data_inicial"});
    QCOMPARE(described(columns), (QStringList{"p_data_inicial=Período", "desc_familia=Família", "valor=Valor"}));
}

void TestLayoutColumns::spreadsheetFormats_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("minDecimals");
    QTest::addColumn<int>("maxDecimals");

    // A negative section that merely repeats the first with a minus is dropped, since a
    // spreadsheet adds the sign itself. The short grouping "#,0" is written out as "#,##0".
    QTest::newRow("amount") << "#,0.00;-#,0.00" << Kind::Number << "#,##0.00" << 2 << 2;
    QTest::newRow("unit value") << "#,0.000;-#,0.000" << Kind::Number << "#,##0.000" << 3 << 3;
    QTest::newRow("no grouping") << "0.00" << Kind::Number << "0.00" << 2 << 2;
    QTest::newRow("whole") << "#,0" << Kind::Number << "#,##0" << 0 << 0;
    // A 0 is a digit that must show and a # one that may, hence at least one decimal and at most
    // two.
    QTest::newRow("optional decimals") << "0.0#" << Kind::Number << "0.0#" << 1 << 2;
    // Parentheses say something the plain minus does not, so this section stays.
    QTest::newRow("own negative section") << "#,0.00;(#,0.00)" << Kind::Number << "#,##0.00;(#,##0.00)" << 2 << 2;
    // Sections count by position, so the negative one stays although it repeats the first: without
    // it "zero" would move into second place and apply to negative numbers.
    QTest::newRow("zero section") << "#,0.00;-#,0.00;\"zero\"" << Kind::Number << "#,##0.00;-#,##0.00;\"zero\"" << 2 << 2;
    QTest::newRow("literal text") << "\"R$ \"#,0.00" << Kind::Number << "\"R$ \"#,##0.00" << 2 << 2;
    QTest::newRow("date") << "dd/mm/yyyy" << Kind::Date << "dd/mm/yyyy" << 0 << -1;
    // Minutes are nn in the display format and mm in a spreadsheet, which tells them from months
    // by the hh before them.
    QTest::newRow("date and time") << "dd/mm/yyyy hh:nn" << Kind::DateTime << "dd/mm/yyyy hh:mm" << 0 << -1;
    QTest::newRow("none") << "" << Kind::Plain << "" << 0 << -1;
}

void TestLayoutColumns::spreadsheetFormats()
{
    QFETCH(QString, mask);
    QFETCH(Kind, kind);
    QFETCH(QString, format);
    QFETCH(int, minDecimals);
    QFETCH(int, maxDecimals);
    QVERIFY(SpreadsheetFormat::kindOf(mask) == kind);
    QCOMPARE(SpreadsheetFormat::fromDisplayFormat(mask), format);
    // No row expects -2, so an output that decimalsOf() leaves untouched fails the comparison.
    int min = -2;
    int max = -2;
    SpreadsheetFormat::decimalsOf(mask, &min, &max);
    QCOMPARE(min, minDecimals);
    QCOMPARE(max, maxDecimals);
}

// Runs with a QCoreApplication, so the test needs no display; the layouts are loaded without a GUI
// application.
QTEST_GUILESS_MAIN(TestLayoutColumns)
#include "tst_layoutcolumns.moc"
