// Export columns of the ten layouts: the caption each layout prints over a
// column (or the statement's name), and spreadsheet formats from display formats.
#include "engine/LayoutElement.h"
#include "engine/Report.h"
#include "export/LayoutColumns.h"
#include "export/SpreadsheetFormat.h"

#include <QtTest>

using namespace consumo;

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

Report load(const QString &layout)
{
    return Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(layout));
}

// "FIELD=Header" for every column whose header is not the field's name.
QStringList captioned(const QList<ExportColumn> &columns)
{
    QStringList out;
    for (const ExportColumn &c : columns) {
        if (c.header != c.field)
            out << c.field + u'=' + c.header;
    }
    return out;
}

} // namespace

class TestLayoutColumns : public QObject {
    Q_OBJECT

private slots:
    void headers_data();
    void headers();
    void formats_data();
    void formats();
    void runTimeCaption();
    void fieldsKeepTheirOrderAndSpelling();
    void spreadsheetFormats_data();
    void spreadsheetFormats();
};

void TestLayoutColumns::headers_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("expected");

    const QStringList amounts{"QUANTIDADE=Quantidade", "VALOR=Valor", "VALOR_UNITARIO_MEDIO=Valor Unitário"};
    const QStringList materials{"CODIGO_MATERIAL=Código", "DESC_MATERIAL=Material", "UND_MATERIAL=Und"};
    const QStringList documentLines = materials
        + QStringList{"QUANTIDADE=Quantidade", "VALOR=Valor", "VALOR_UNITARIO_MEDIO=Vlr. Unitário", "DESC_TIPO=Tipo",
                      "DESC_EMPENHO=Conta Contábil"};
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
        << QStringList{"DOCUMENTO=Documento", "USUARIO=Usuário", "DESC_FAMILIA=Família",
                       "DESC_OBJETO_CUSTO=Objeto Custo", "CODIGO_EMPENHO=Código"}
               + documentLines;
    QTest::newRow("ppReport_O") << "ppReport_O" << "Q_RelatorioObjetoCusto"
                                << QStringList{"DESC_OBJETO_CUSTO=Objeto Custo"} + amounts;
    QTest::newRow("ppReport_OF") << "ppReport_OF" << "Q_RelatorioObjetoCusto"
                                 << QStringList{"CODIGO_OBJETO_CUSTO=Objeto Custo", "DESC_OBJETO_CUSTO=Objeto Custo",
                                                "DESC_FAMILIA=Família"}
                                        + amounts;
    QTest::newRow("ppReport_OM") << "ppReport_OM" << "Q_RelatorioObjetoCusto"
                                 << QStringList{"DESC_OBJETO_CUSTO=Objeto Custo"} + materials + amounts;
    QTest::newRow("ppReport_OFM") << "ppReport_OFM" << "Q_RelatorioObjetoCusto"
                                  << QStringList{"DESC_OBJETO_CUSTO=Objeto Custo", "DESC_FAMILIA=Família"} + materials
                                         + amounts;
    QTest::newRow("ppReport_OAnalitico")
        << "ppReport_OAnalitico" << "Q_RelatorioObjetoCustoDetalhe"
        << QStringList{"DOCUMENTO=Documento", "USUARIO=Usuário", "DESC_OBJETO_CUSTO=Objeto Custo",
                       "CODIGO_EMPENHO=Código", "DESC_FAMILIA=Família"}
               + documentLines;
}

void TestLayoutColumns::headers()
{
    QFETCH(QString, layout);
    QFETCH(QString, statement);
    QFETCH(QStringList, expected);
    QCOMPARE(captioned(LayoutColumns::describe(load(layout).layout(), kStatementFields.value(statement))), expected);
}

void TestLayoutColumns::formats_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("statement");
    for (const char *name : {"ppReport_F", "ppReport_FO", "ppReport_FM", "ppReport_FOM", "ppReport_O", "ppReport_OF",
                             "ppReport_OM", "ppReport_OFM"})
        QTest::newRow(name) << name << (name[9] == 'F' ? "Q_Relatorio" : "Q_RelatorioObjetoCusto");
    QTest::newRow("ppReport_FAnalitico") << "ppReport_FAnalitico" << "Q_RelatorioDetalhe";
    QTest::newRow("ppReport_OAnalitico") << "ppReport_OAnalitico" << "Q_RelatorioObjetoCustoDetalhe";
}

// Amounts with two decimals, unit values with three, the echoed period as
// dates; every other column as its values come.
void TestLayoutColumns::formats()
{
    QFETCH(QString, layout);
    QFETCH(QString, statement);
    const QHash<QString, QPair<Kind, QString>> special{
        {"QUANTIDADE", {Kind::Number, "#,##0.00"}},
        {"VALOR", {Kind::Number, "#,##0.00"}},
        {"VALOR_UNITARIO_MEDIO", {Kind::Number, "#,##0.000"}},
        {"P_DATA_INICIAL", {Kind::Date, "dd/mm/yyyy"}},
        {"P_DATA_FINAL", {Kind::Date, "dd/mm/yyyy"}},
    };
    for (const ExportColumn &c : LayoutColumns::describe(load(layout).layout(), kStatementFields.value(statement))) {
        const QPair<Kind, QString> expected = special.value(c.field, {Kind::Plain, QString()});
        QVERIFY2(c.kind == expected.first, qPrintable(c.field));
        QCOMPARE(c.cellFormat, expected.second);
    }
}

// The commitment caption is written while the report prints; the export
// takes whatever the report holds.
void TestLayoutColumns::runTimeCaption()
{
    Report report = load("ppReport_OAnalitico");
    report.setLabelCaption("ppLabel157", "Código Empenho");
    const QList<ExportColumn> columns = LayoutColumns::describe(report, {"DESC_EMPENHO", "DESC_TIPO"});
    QCOMPARE(columns.at(0).header, QString("Código Empenho"));
    QCOMPARE(columns.at(1).header, QString("Tipo"));
}

void TestLayoutColumns::fieldsKeepTheirOrderAndSpelling()
{
    const QList<ExportColumn> columns =
        LayoutColumns::describe(load("ppReport_F").layout(), {"valor", "EXTRA", "desc_familia"});
    QCOMPARE(columns.size(), 3);
    QCOMPARE(columns.at(0).field, QString("valor"));
    QCOMPARE(columns.at(0).header, QString("Valor"));
    QCOMPARE(columns.at(1).header, QString("EXTRA"));
    QCOMPARE(columns.at(2).header, QString("Família"));
}

void TestLayoutColumns::spreadsheetFormats_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("format");

    QTest::newRow("amount") << "#,0.00;-#,0.00" << Kind::Number << "#,##0.00";
    QTest::newRow("unit value") << "#,0.000;-#,0.000" << Kind::Number << "#,##0.000";
    QTest::newRow("no grouping") << "0.00" << Kind::Number << "0.00";
    QTest::newRow("whole") << "#,0" << Kind::Number << "#,##0";
    QTest::newRow("optional decimals") << "0.0#" << Kind::Number << "0.0#";
    QTest::newRow("own negative section") << "#,0.00;(#,0.00)" << Kind::Number << "#,##0.00;(#,##0.00)";
    QTest::newRow("zero section") << "#,0.00;-#,0.00;\"zero\"" << Kind::Number << "#,##0.00;-#,##0.00;\"zero\"";
    QTest::newRow("literal text") << "\"R$ \"#,0.00" << Kind::Number << "\"R$ \"#,##0.00";
    QTest::newRow("date") << "dd/mm/yyyy" << Kind::Date << "dd/mm/yyyy";
    QTest::newRow("date and time") << "dd/mm/yyyy hh:nn" << Kind::DateTime << "dd/mm/yyyy hh:mm";
    QTest::newRow("none") << "" << Kind::Plain << "";
}

void TestLayoutColumns::spreadsheetFormats()
{
    QFETCH(QString, mask);
    QFETCH(Kind, kind);
    QFETCH(QString, format);
    QVERIFY(SpreadsheetFormat::kindOf(mask) == kind);
    QCOMPARE(SpreadsheetFormat::fromDisplayFormat(mask), format);
}

QTEST_GUILESS_MAIN(TestLayoutColumns)
#include "tst_layoutcolumns.moc"
