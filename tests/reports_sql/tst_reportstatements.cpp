/*
 * Runs the report SQL statements against a database loaded from a fixture script and compares the
 * result, turned into text, with rows written out by hand. A case lays its parameter overrides
 * over a default set and may name cost objects, which reach the statement either through a list
 * staged under key 1 or as the LISTA_OBJ_CUSTO parameter. Other tests put EXPLAIN before a
 * statement and search the plan for table names, or wrap it in a SUM to compare totals between
 * statements. The database is set up once and shared, and staged codes stay until stage() runs
 * again, so a test that depends on the list must stage it first.
 */
#include "support/TestDatabase.h"
#include "data/Database.h"
#include "data/Query.h"
#include "data/ServerRoutines.h"
#include "base/ModuleError.h"
#include "reports/sql/ReportStatements.h"

#include <QtTest>

using consumo::test::TestDatabase;

namespace {

// Parameters of a report run; a case overrides some of them as "NAME=value;...".
const char *const kDefaults =
    "DATA_INICIAL=2026-03-01;DATA_FINAL=2026-03-31;CODIGO_EMPRESA=0;CODIGO_MATERIAL=0;"
    "CODIGO_ALMOXARIFADO=0;CODIGO_FAMILIA=0;CODIGO_GRUPO=0;ESTOQUE=1;ADMATERIAL=1;ADSERVICO=1;"
    "TODOS_OBJ_CUSTO=1;INCLUIR_FILHOS=N;TIPO=1;VALOR=0;EXIBE_OBJETO=1;EXIBE_FAMILIA=1;EXIBE_MATERIAL=1";

// Turns "VALOR=1;TIPO=0" into VALOR -> 1 and TIPO -> 0. An item needs its '='; only the first one
// splits, so a value may hold further '=' signs and commas, as in "{10,10,999}", but no ';'. A
// name given twice keeps its last value.
QMap<QString, QString> parseParams(const QString &text)
{
    QMap<QString, QString> params;
    // An empty text, as plan(QString()) passes on, must give no parameters at all rather than one
    // with an empty name.
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        params.insert(item.left(eq), item.mid(eq + 1));
    }
    return params;
}

// Binds as the report run does: dates as date, codes and VALOR as integers,
// INCLUIR_FILHOS as text, every switch as a floating-point number.
void bindParams(consumo::Query &q, const QString &overrides)
{
    // Defaults go in first and the case's own values replace them, so a case lists only what it
    // changes. LISTA_OBJ_CUSTO has no default and stays absent unless a case sets it.
    QMap<QString, QString> params = parseParams(QString::fromLatin1(kDefaults));
    const QMap<QString, QString> mine = parseParams(overrides);
    for (auto it = mine.begin(); it != mine.end(); ++it)
        params.insert(it.key(), it.value());
    // The names come from the statement, not from the map: one parameter text can serve statements
    // with different parameters, and a name the statement lacks is passed over.
    for (const QString &name : q.paramNames()) {
        // Empty when neither text has the name. For LISTA_OBJ_CUSTO that means null, no list
        // handed over, whereas "{}" is not empty and is bound as a list without codes. A number
        // missing from both texts would be bound as 0.
        const QString value = params.value(name);
        if (name.startsWith(QLatin1String("DATA_")))
            q.paramByName(name).setDate(QDate::fromString(value, Qt::ISODate));
        else if (name == QLatin1String("VALOR") || name.startsWith(QLatin1String("CODIGO_")))
            q.paramByName(name).setInteger(value.toLongLong());
        else if (name == QLatin1String("INCLUIR_FILHOS"))
            q.paramByName(name).setText(value);
        else if (name == QLatin1String("LISTA_OBJ_CUSTO") && value.isEmpty())
            q.paramByName(name).setNull();
        else if (name == QLatin1String("LISTA_OBJ_CUSTO"))
            q.paramByName(name).setText(value);
        else
            q.paramByName(name).setDouble(value.toDouble());
    }
}

// Gives a field one fixed spelling, so that expected rows can be plain strings.
QString text(const consumo::Field &f)
{
    const QVariant v = f.value();
    // Must come before the number case: a null of type double converts to 0 and could no longer be
    // told from a real zero.
    if (v.isNull())
        return QStringLiteral("null");
    // Ten significant digits hide floating-point noise and drop trailing zeros: 202.0 reads "202",
    // and 13.5825 / 11 reads "1.234772727".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 10);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

// Makes one string per row, "a|b|c", with the columns in the order asked for rather than the
// statement's own. Rows keep the order the server sent, so comparing the list also checks the
// sorting.
QStringList rows(consumo::Query &q, const QStringList &columns)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (const QString &c : columns)
            values << text(q.fieldByName(c));
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// Qt Test calls initTestCase once before the tests and cleanupTestCase once after them. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row of
// it.
class TestReportStatements : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void reportRows_data();
    void reportRows();

    void resultColumns_data();
    void resultColumns();

    void switchedOffBranchIsSkipped();
    void ledgerReadOnlyWhenAsked_data();
    void ledgerReadOnlyWhenAsked();

    void statementsAgreeOnTotals_data();
    void statementsAgreeOnTotals();

    void costObjectValidation_data();
    void costObjectValidation();
    void costObjectValidationRejectsText();

    void companyList();
    void missingStatementThrows();

private:
    void stage(const QList<int> &codes);

    // Holds the connection that m_database is attached to. Being declared first it is destroyed
    // last, so the connection outlives its user even without the explicit resets.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<consumo::Database> m_database;
};

// The fixture is loaded before the tests see the connection. The expected numbers throughout are
// worked out from its rows, so a change there shifts results in several tests at once.
void TestReportStatements::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(QStringLiteral("reportstatements"));
    m_db->execFile(QStringLiteral("tests/reports_sql/fixture.sql"));
    // No test passes this object to a Query or to the staging routines; they rely on its being
    // attached from here until cleanup.
    m_database = std::make_unique<consumo::Database>(QStringLiteral("Data_Base"));
    m_database->attach(m_db->conn());
}

void TestReportStatements::cleanupTestCase()
{
    // Reverse order of the setup: first the user of the connection, then its owner.
    m_database.reset();
    m_db.reset();
}

// Stages cost objects under key 1 through the routines the report run calls.
void TestReportStatements::stage(const QList<int> &codes)
{
    // Clearing first makes the list hold just the codes given, whatever the test before left
    // behind; stage({}) leaves it empty.
    consumo::LimpaClausulaIn(1);
    // Codes go in as given, repeats and unknown ones too, because some cases check that the
    // statement copes with them.
    for (int code : codes)
        consumo::InsereClausulaIn(1, QVariant(code));
}

// One row per case: the statement, its overrides, the codes to stage, the columns to read and the
// rows expected in order. An empty expected list means that the statement must run and return
// nothing.
void TestReportStatements::reportRows_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QList<int>>("staged");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("expected");

    // Columns for the cases about which movements pass a filter: enough to tell one movement from
    // another, without descriptions and units.
    const QString kinds = QStringLiteral("TIPO,DOCUMENTO,USUARIO,CODIGO_FAMILIA,DESC_OBJETO_CUSTO,CODIGO_MATERIAL,QUANTIDADE,VALOR");

    // Average cost, everything folded but family and material. Material 101:
    // 5.00 + 6.00 + NULL - 1.24 (return at average cost 1.235) + 10 (2 x index 2.0)
    QTest::newRow("by family, materials shown")
        << "Q_Relatorio" << "TIPO=0;EXIBE_OBJETO=0" << QList<int>()
        << "TIPO,DOCUMENTO,CODIGO_FAMILIA,DESC_FAMILIA,DESC_OBJETO_CUSTO,CODIGO_MATERIAL,DESC_MATERIAL,UND_MATERIAL,"
           "QUANTIDADE,VALOR,VALOR_UNITARIO_MEDIO,DESC_TIPO"
        << QStringList{"null|null|1|1 - Fixadores|null|100|Parafuso|UN|102|204|2|null",
                       "null|null|1|1 - Fixadores|null|101|Porca|UN|11|19.76|1.796|null",
                       "null|null|1|1 - Fixadores|null|110|Chapa|KG|4.5|16|3.556|null",
                       "null|null|1|1 - Fixadores|null|300|Cadeira|UN|3|6|2|null",
                       "null|null|2|2 - Serviços|null|200|Manutenção|H|2|4|2|null"};
    // Object 10 has a requisition of 3 (7.50) and a return of -3 (-7.50). With TIPO=0 both fall
    // into one group, the sums are zero and the row disappears; the next case keeps the kinds
    // apart and shows both.
    QTest::newRow("return cancels requisition when folded")
        << "Q_Relatorio" << "TIPO=0;CODIGO_MATERIAL=100" << QList<int>()
        << "CODIGO_FAMILIA,DESC_OBJETO_CUSTO,CODIGO_MATERIAL,QUANTIDADE,VALOR"
        << QStringList{"1|12 - Célula|100|101|202", "1|2 - Escritório|100|1|2"};
    // The whole last day counts (23:59:50 and 23:59:55 of a requisition, an invoice
    // at 17:45), the next midnight does not; 10 sorts before 2.
    QTest::newRow("kinds kept apart")
        << "Q_Relatorio" << "CODIGO_MATERIAL=100" << QList<int>()
        << "TIPO,DOCUMENTO,USUARIO,DESC_OBJETO_CUSTO,QUANTIDADE,VALOR,DESC_TIPO"
        << QStringList{"D|L1006|EVA|10 - Fábrica|-3|-7.5|DEVOLUÇÃO",
                       "R|RM-1|ANA|10 - Fábrica|3|7.5|REQUISIÇÃO",
                       "R|RM-1|ANA|12 - Célula|101|202|REQUISIÇÃO",
                       "A|7003|FABIO|2 - Escritório|1|2|APLICAÇÃO DIRETA"};
    // Only the end date differs from the case before. The 101 units of object 12 and invoice 7003
    // are dated the 31st and drop out; the two rows of object 10 stay.
    QTest::newRow("period ends the day before")
        << "Q_Relatorio" << "CODIGO_MATERIAL=100;DATA_FINAL=2026-03-30" << QList<int>()
        << "TIPO,DOCUMENTO,USUARIO,DESC_OBJETO_CUSTO,QUANTIDADE,VALOR,DESC_TIPO"
        << QStringList{"D|L1006|EVA|10 - Fábrica|-3|-7.5|DEVOLUÇÃO", "R|RM-1|ANA|10 - Fábrica|3|7.5|REQUISIÇÃO"};
    // A reversed period is an empty result, not an error.
    QTest::newRow("period start after end")
        << "Q_Relatorio" << "DATA_INICIAL=2026-03-31;DATA_FINAL=2026-03-01" << QList<int>() << kinds << QStringList();
    // Last purchase: 100 at 2.20, 101 at 1.2345, 110 at 5.00, 300 at 10.00.
    QTest::newRow("last purchase keeps materials apart")
        << "Q_Relatorio" << "TIPO=0;EXIBE_OBJETO=0;EXIBE_MATERIAL=0;VALOR=1;CODIGO_FAMILIA=1" << QList<int>()
        << "CODIGO_FAMILIA,CODIGO_MATERIAL,DESC_MATERIAL,UND_MATERIAL,QUANTIDADE,VALOR,VALOR_UNITARIO_MEDIO"
        << QStringList{"1|100|null|null|102|224.4|2.2", "1|101|null|null|11|13.5825|1.235",
                       "1|110|null|null|4.5|22.5|5", "1|300|null|null|3|30|10"};
    // Without the material in the grouping the four rows of family 1 become one: 102 + 11 + 4.5 +
    // 3 = 120.5 and 204 + 19.76 + 16 + 6 = 245.76. The unit value 2.0395 is rounded to three
    // decimals, 2.040, and reads "2.04".
    QTest::newRow("average cost folds materials")
        << "Q_Relatorio" << "TIPO=0;EXIBE_OBJETO=0;EXIBE_MATERIAL=0;VALOR=0;CODIGO_FAMILIA=1" << QList<int>()
        << "CODIGO_FAMILIA,CODIGO_MATERIAL,DESC_MATERIAL,UND_MATERIAL,QUANTIDADE,VALOR,VALOR_UNITARIO_MEDIO"
        << QStringList{"1|null|null|null|120.5|245.76|2.04"};
    // Object 10's own movements cancel out with TIPO=0, so the rows left come from its
    // descendants. Object 12 lies below 11, as the last case of this table shows, so the walk has
    // to go down more than one level.
    QTest::newRow("listed object with descendants")
        << "Q_Relatorio" << "TODOS_OBJ_CUSTO=0;INCLUIR_FILHOS=S;TIPO=0" << QList<int>{10}
        << "CODIGO_FAMILIA,DESC_OBJETO_CUSTO,CODIGO_MATERIAL,QUANTIDADE,VALOR"
        << QStringList{"1|11 - Linha|101|8|13.76", "1|11 - Linha|110|4.5|16", "1|12 - Célula|100|101|202",
                       "2|12 - Célula|200|2|4"};
    QTest::newRow("listed object alone")
        << "Q_Relatorio" << "TODOS_OBJ_CUSTO=0;INCLUIR_FILHOS=N" << QList<int>{10}
        << "TIPO,DESC_OBJETO_CUSTO,CODIGO_MATERIAL,QUANTIDADE,VALOR"
        << QStringList{"D|10 - Fábrica|100|-3|-7.5", "R|10 - Fábrica|100|3|7.5"};
    // Listing 10 twice must not double its movements (3, not 6), and the unknown 999 adds nothing.
    QTest::newRow("repeated and unknown codes")
        << "Q_Relatorio" << "TODOS_OBJ_CUSTO=0;INCLUIR_FILHOS=N" << QList<int>{10, 10, 999}
        << "TIPO,DESC_OBJETO_CUSTO,CODIGO_MATERIAL,QUANTIDADE,VALOR"
        << QStringList{"D|10 - Fábrica|100|-3|-7.5", "R|10 - Fábrica|100|3|7.5"};
    // Object 12 is reached twice, by its own code and as a descendant of 11, which is itself
    // repeated. The quantity must still be 101, not a multiple of it.
    QTest::newRow("repeated code with descendants")
        << "Q_Relatorio" << "TODOS_OBJ_CUSTO=0;INCLUIR_FILHOS=S;CODIGO_MATERIAL=100" << QList<int>{11, 12, 11}
        << "TIPO,DESC_OBJETO_CUSTO,CODIGO_MATERIAL,QUANTIDADE,VALOR"
        << QStringList{"R|12 - Célula|100|101|202"};
    QTest::newRow("empty list")
        << "Q_Relatorio" << "TODOS_OBJ_CUSTO=0;INCLUIR_FILHOS=S" << QList<int>() << kinds << QStringList();
    QTest::newRow("stock off")
        << "Q_Relatorio" << "ESTOQUE=0" << QList<int>() << kinds
        << QStringList{"A|7001|FABIO|1|11 - Linha|101|5|10", "A|7001|FABIO|1|2 - Escritório|300|3|6",
                       "A|7003|FABIO|1|2 - Escritório|100|1|2", "A|7001|FABIO|2|12 - Célula|200|2|4"};
    QTest::newRow("services only")
        << "Q_Relatorio" << "ESTOQUE=0;ADMATERIAL=0" << QList<int>() << kinds
        << QStringList{"A|7001|FABIO|2|12 - Célula|200|2|4"};
    // Kind "P" counts as material in the summary statements.
    QTest::newRow("materials only")
        << "Q_Relatorio" << "ESTOQUE=0;ADSERVICO=0" << QList<int>() << kinds
        << QStringList{"A|7001|FABIO|1|11 - Linha|101|5|10", "A|7001|FABIO|1|2 - Escritório|300|3|6",
                       "A|7003|FABIO|1|2 - Escritório|100|1|2"};
    QTest::newRow("material without group")
        << "Q_Relatorio" << "CODIGO_MATERIAL=102" << QList<int>() << kinds << QStringList();
    // The filter works on items, not on whole documents: of the three items of invoice 7001 in the
    // case "stock off", only the one for material 101 passes.
    QTest::newRow("warehouse filter")
        << "Q_Relatorio" << "CODIGO_ALMOXARIFADO=20" << QList<int>() << kinds
        << QStringList{"A|7001|FABIO|1|11 - Linha|101|5|10", "R|L1003|CAIO|1|2 - Escritório|101|2|6"};
    QTest::newRow("company filter")
        << "Q_Relatorio" << "CODIGO_EMPRESA=2" << QList<int>() << kinds
        << QStringList{"A|7001|FABIO|1|11 - Linha|101|5|10", "R|L1003|CAIO|1|2 - Escritório|101|2|6"};
    QTest::newRow("group filter")
        << "Q_Relatorio" << "CODIGO_GRUPO=21" << QList<int>() << kinds
        << QStringList{"A|7001|FABIO|2|12 - Célula|200|2|4"};
    // Two items, one through the ledger, none with a document of its own.
    QTest::newRow("weight typed in kg")
        << "Q_Relatorio" << "CODIGO_MATERIAL=110" << QList<int>()
        << "TIPO,DOCUMENTO,USUARIO,DESC_OBJETO_CUSTO,QUANTIDADE,VALOR"
        << QStringList{"R|L1005|DANI|11 - Linha|2.5|10", "R|null|DANI|11 - Linha|2|6"};
    // An empty document or requester is none, as the ERP stores it: the ledger's
    // document and the creating user take its place (a requisition and a product
    // requisition with empty texts), in every statement.
    for (const char *statement : {"Q_Relatorio", "Q_RelatorioDetalhe", "Q_RelatorioObjetoCusto",
                                  "Q_RelatorioObjetoCustoDetalhe"}) {
        // The name is built with addRow because each of the four statements adds the same two
        // cases, and the statement in front tells them apart in the test log.
        QTest::addRow("%s: empty texts of a requisition", statement)
            << statement << "ADMATERIAL=0;ADSERVICO=0;CODIGO_ALMOXARIFADO=20" << QList<int>()
            << "TIPO,DOCUMENTO,USUARIO,CODIGO_MATERIAL" << QStringList{"R|L1003|CAIO|101"};
        QTest::addRow("%s: empty document of a product requisition", statement)
            << statement << "ADMATERIAL=0;ADSERVICO=0;CODIGO_MATERIAL=110" << QList<int>()
            << "TIPO,DOCUMENTO,USUARIO,CODIGO_MATERIAL" << QStringList{"R|L1005|DANI|110", "R|null|DANI|110"};
    }

    // Q_Relatorio returns four rows for the same switches (see "stock off"); material 300 is the
    // one missing here.
    QTest::newRow("detailed: commitments, kinds M and S only")
        << "Q_RelatorioDetalhe" << "ESTOQUE=0" << QList<int>()
        << "TIPO,DOCUMENTO,CODIGO_FAMILIA,DESC_OBJETO_CUSTO,CODIGO_EMPENHO,CODIGO_MATERIAL,QUANTIDADE,VALOR,DESC_EMPENHO"
        << QStringList{"A|7001|1|11 - Linha|null|101|5|10|null", "A|7003|1|2 - Escritório|null|100|1|2|null",
                       "A|7001|2|12 - Célula|1|200|2|4|Empenho Um"};
    // The unit value is 13.5825 / 11 = 1.234772727 here, where Q_Relatorio rounds it to 1.235.
    QTest::newRow("detailed: unrounded average")
        << "Q_RelatorioDetalhe" << "TIPO=0;EXIBE_OBJETO=0;EXIBE_MATERIAL=0;VALOR=1;CODIGO_FAMILIA=1" << QList<int>()
        << "CODIGO_EMPENHO,CODIGO_MATERIAL,QUANTIDADE,VALOR,VALOR_UNITARIO_MEDIO"
        << QStringList{"null|100|102|224.4|2.2", "null|101|11|13.5825|1.234772727", "null|110|4.5|22.5|5"};

    // Through the material's warehouse: item 3 of invoice 7001 (warehouse 20) is
    // left out; service 200 at the company-and-warehouse price 50, not 60.
    QTest::newRow("by cost object, last purchase of the company")
        << "Q_RelatorioObjetoCusto" << "ESTOQUE=0;VALOR=1" << QList<int>()
        << "CODIGO_OBJETO_CUSTO,DESC_OBJETO_CUSTO,CLASSIFICACAO_OBJETO,CODIGO_FAMILIA,DESC_FAMILIA,CODIGO_MATERIAL,"
           "QUANTIDADE,VALOR,DESC_TIPO"
        << QStringList{"2|2 - Escritório|ANALÍTICO|1|Fixadores|300|3|30|APLICAÇÃO DIRETA",
                       "2|2 - Escritório|ANALÍTICO|1|Fixadores|100|1|2.2|APLICAÇÃO DIRETA",
                       "12|12 - Célula|ANALÍTICO|2|Serviços|200|2|100|APLICAÇÃO DIRETA"};
    // Object 2 has a quantity of 1 but no value: the row must stay, with value and unit value null
    // rather than 0. Object 11 adds 3 of material 101 (3.76) and 4.5 of material 110 (16.00), so
    // 19.76 / 7.5 = 2.634666667.
    QTest::newRow("by cost object, value missing still counts")
        << "Q_RelatorioObjetoCusto"
        << "ADMATERIAL=0;ADSERVICO=0;TIPO=0;EXIBE_FAMILIA=0;EXIBE_MATERIAL=0;CODIGO_EMPRESA=1" << QList<int>()
        << "CODIGO_OBJETO_CUSTO,CODIGO_FAMILIA,DESC_FAMILIA,CODIGO_MATERIAL,QUANTIDADE,VALOR,VALOR_UNITARIO_MEDIO"
        << QStringList{"2|null|null|null|1|null|null", "11|null|null|null|7.5|19.76|2.634666667",
                       "12|null|null|null|101|202|2"};
    // Service 200 is valued at 2 x 60 = 120 here, against 2 x 50 = 100 in the summary by cost
    // object above.
    QTest::newRow("by cost object detailed")
        << "Q_RelatorioObjetoCustoDetalhe" << "ESTOQUE=0;VALOR=1" << QList<int>()
        << "CODIGO_OBJETO_CUSTO,CODIGO_EMPENHO,CODIGO_MATERIAL,QUANTIDADE,VALOR,DESC_EMPENHO"
        << QStringList{"2|null|100|1|2.2|null", "12|1|200|2|120|Empenho Um"};
    // Object 12 keeps two rows although family and material are folded: the commitment is still
    // part of the grouping, so the 2 units under commitment 1 stay apart from the 101 without one.
    QTest::newRow("by cost object detailed, listed with descendants")
        << "Q_RelatorioObjetoCustoDetalhe" << "TODOS_OBJ_CUSTO=0;INCLUIR_FILHOS=S;TIPO=0;EXIBE_FAMILIA=0;EXIBE_MATERIAL=0"
        << QList<int>{11}
        << "CODIGO_OBJETO_CUSTO,CODIGO_EMPENHO,CODIGO_MATERIAL,QUANTIDADE,VALOR"
        << QStringList{"11|null|null|7.5|19.76", "12|1|null|2|4", "12|null|null|101|202"};
}

// Runs each case twice with the same expected rows, first with the codes in the staged list, then
// with them in the parameter, so the two ways of passing them cannot drift apart.
void TestReportStatements::reportRows()
{
    QFETCH(QString, statement);
    QFETCH(QString, params);
    QFETCH(QList<int>, staged);
    QFETCH(QString, columns);
    QFETCH(QStringList, expected);

    stage(staged);
    consumo::Query q;
    q.setSql(consumo::reportStatement(statement));
    bindParams(q, params);
    q.open();
    QCOMPARE(rows(q, columns.split(QLatin1Char(','))), expected);

    // The same codes as a parameter, as a session that cannot write hands
    // them over: the scratch list (here holding another code) is not read.
    QStringList codes;
    // Builds an array literal from the codes, repeats included: {10, 10, 999} is sent as
    // "{10,10,999}".
    for (int code : staged)
        codes << QString::number(code);
    // The case "empty list" shows why another code is staged: if the list were read in spite of
    // the parameter, object 11 would bring rows where none are expected.
    stage({11});
    // The query keeps its SQL, and bindParams sets its parameters anew before it is opened again.
    // With no codes the value is "{}", which is bound as text and not as null.
    bindParams(q, params + QStringLiteral(";LISTA_OBJ_CUSTO={%1}").arg(codes.join(QLatin1Char(','))));
    q.open();
    QCOMPARE(rows(q, columns.split(QLatin1Char(','))), expected);
}

// Full column lists in order. The row tests look fields up by name and would not notice a column
// that was added or moved; this table does.
void TestReportStatements::resultColumns_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("columns");
    QTest::newRow("Q_Relatorio") << "Q_Relatorio"
        << "TIPO,DOCUMENTO,USUARIO,CODIGO_FAMILIA,DESC_FAMILIA,DESC_OBJETO_CUSTO,CODIGO_MATERIAL,DESC_MATERIAL,"
           "UND_MATERIAL,QUANTIDADE,VALOR,VALOR_UNITARIO_MEDIO,P_DATA_INICIAL,P_DATA_FINAL,DESC_TIPO";
    QTest::newRow("Q_RelatorioDetalhe") << "Q_RelatorioDetalhe"
        << "TIPO,DOCUMENTO,USUARIO,CODIGO_FAMILIA,DESC_FAMILIA,DESC_OBJETO_CUSTO,CODIGO_EMPENHO,CODIGO_MATERIAL,"
           "DESC_MATERIAL,UND_MATERIAL,QUANTIDADE,VALOR,VALOR_UNITARIO_MEDIO,P_DATA_INICIAL,P_DATA_FINAL,DESC_TIPO,"
           "DESC_EMPENHO";
    QTest::newRow("Q_RelatorioObjetoCusto") << "Q_RelatorioObjetoCusto"
        << "TIPO,DOCUMENTO,USUARIO,CODIGO_OBJETO_CUSTO,DESC_OBJETO_CUSTO,CLASSIFICACAO_OBJETO,CODIGO_FAMILIA,"
           "DESC_FAMILIA,CODIGO_MATERIAL,DESC_MATERIAL,UND_MATERIAL,QUANTIDADE,VALOR,VALOR_UNITARIO_MEDIO,DESC_TIPO,"
           "P_DATA_INICIAL,P_DATA_FINAL";
    QTest::newRow("Q_RelatorioObjetoCustoDetalhe") << "Q_RelatorioObjetoCustoDetalhe"
        << "TIPO,DOCUMENTO,USUARIO,CODIGO_OBJETO_CUSTO,DESC_OBJETO_CUSTO,CLASSIFICACAO_OBJETO,CODIGO_EMPENHO,"
           "CODIGO_FAMILIA,DESC_FAMILIA,CODIGO_MATERIAL,DESC_MATERIAL,UND_MATERIAL,QUANTIDADE,VALOR,"
           "VALOR_UNITARIO_MEDIO,DESC_TIPO,P_DATA_INICIAL,P_DATA_FINAL,DESC_EMPENHO";
}

void TestReportStatements::resultColumns()
{
    QFETCH(QString, statement);
    QFETCH(QString, columns);
    consumo::Query q;
    q.setSql(consumo::reportStatement(statement));
    // Material 100 has movements in the default period in each of the four statements, so there is
    // a row to read the dates from.
    bindParams(q, QStringLiteral("CODIGO_MATERIAL=100"));
    q.open();
    QStringList names;
    for (int i = 0; i < q.fieldCount(); ++i)
        names << q.fieldName(i);
    QCOMPARE(names.join(QLatin1Char(',')), columns);
    // The period is echoed as dates.
    QVERIFY(!q.eof());
    // Compared as variants, so the type counts too: the same day sent as text would not be equal.
    QCOMPARE(q.fieldByName(QStringLiteral("P_DATA_INICIAL")).value(), QVariant(QDate(2026, 3, 1)));
    QCOMPARE(q.fieldByName(QStringLiteral("P_DATA_FINAL")).value(), QVariant(QDate(2026, 3, 31)));
}

// A switch at 0 removes its branch from the plan: the server never reads it.
void TestReportStatements::switchedOffBranchIsSkipped()
{
    // EXPLAIN plans the statement without running it and returns the plan as rows with one line of
    // text each. A table name missing from that text is a table the server would not touch.
    auto plan = [](const QString &params) {
        consumo::Query q;
        q.setSql(QStringLiteral("EXPLAIN ") + consumo::reportStatement(QStringLiteral("Q_Relatorio")));
        // The parameters are bound even for a plan, since the checks below depend on the planner
        // seeing their values: the same SQL gives different plans.
        bindParams(q, params);
        q.open();
        QStringList lines;
        for (; !q.eof(); q.next())
            lines << q.field(0).asString();
        // Joined with line breaks because emptySeed matches across three consecutive plan lines.
        return lines.join(QLatin1Char('\n'));
    };
    const QString all = plan(QString());
    QVERIFY(all.contains(QLatin1String("item_requisicao")));
    QVERIFY(all.contains(QLatin1String("item_entrada")));
    QVERIFY(!all.contains(QLatin1String("clausula_in")));   // every cost object: no list read

    // The names that must be gone are checked together with one that must remain, so an empty or
    // failed plan cannot pass.
    const QString noStock = plan(QStringLiteral("ESTOQUE=0"));
    QVERIFY(!noStock.contains(QLatin1String("item_requisicao")));
    QVERIFY(!noStock.contains(QLatin1String("requisicao_produto_item")));
    QVERIFY(!noStock.contains(QLatin1String("item_devolucao")));
    QVERIFY(noStock.contains(QLatin1String("item_entrada")));

    // Both switches of the direct applications are off here; this is the combination that takes
    // item_entrada out of the plan.
    const QString stockOnly = plan(QStringLiteral("ADMATERIAL=0;ADSERVICO=0"));
    QVERIFY(!stockOnly.contains(QLatin1String("item_entrada")));
    QVERIFY(stockOnly.contains(QLatin1String("item_requisicao")));

    // Without descendants the tree walk starts from nothing: its seed is a
    // constant false filter, so the walk reads no row.
    const QRegularExpression emptySeed(QStringLiteral("Recursive Union[^\\n]*\\n\\s*->  Result[^\\n]*\\n\\s*One-Time Filter: false"));
    // The list is still read without descendants; only the walk down the tree is empty. The last
    // check turns INCLUIR_FILHOS to S and expects the pattern gone, which proves that it tells the
    // two plans apart.
    const QString listed = plan(QStringLiteral("TODOS_OBJ_CUSTO=0;INCLUIR_FILHOS=N"));
    QVERIFY(listed.contains(QLatin1String("clausula_in")));
    QVERIFY(listed.contains(emptySeed));
    QVERIFY(!plan(QStringLiteral("TODOS_OBJ_CUSTO=0;INCLUIR_FILHOS=S")).contains(emptySeed));
}

// The stock ledger gives the document (and a return's user) when the report
// shows movements by type, and the value at average cost; with neither asked
// for, its join is left out of the plan.
void TestReportStatements::ledgerReadOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("readsLedger");
    const char *statements[] = {"Q_Relatorio", "Q_RelatorioDetalhe", "Q_RelatorioObjetoCusto",
                                "Q_RelatorioObjetoCustoDetalhe"};
    for (const char *s : statements) {
        // The ledger is needed for the type or for the average cost. The first row asks for
        // neither; the other two ask for one each, so either reason alone must bring the join
        // back.
        QTest::addRow("%s last purchase, no type", s) << QString::fromLatin1(s) << QStringLiteral("VALOR=1;TIPO=0") << false;
        QTest::addRow("%s last purchase, by type", s) << QString::fromLatin1(s) << QStringLiteral("VALOR=1;TIPO=1") << true;
        QTest::addRow("%s average cost, no type", s) << QString::fromLatin1(s) << QStringLiteral("VALOR=0;TIPO=0") << true;
    }
}

void TestReportStatements::ledgerReadOnlyWhenAsked()
{
    QFETCH(QString, statement);
    QFETCH(QString, params);
    QFETCH(bool, readsLedger);
    consumo::Query q;
    q.setSql(QStringLiteral("EXPLAIN ") + consumo::reportStatement(statement));
    // ESTOQUE stays at its default of 1, so a ledger absent from the plan is due to VALOR and TIPO
    // and not to the stock branches being switched off.
    bindParams(q, params);
    q.open();
    QStringList lines;
    for (; !q.eof(); q.next())
        lines << q.field(0).asString();
    QCOMPARE(lines.join(QLatin1Char('\n')).contains(QLatin1String("conta_corrente_estoque")), readsLedger);
}

// The four statements share their branches and filters: over the movements
// they count alike, the totals of quantity and value agree whatever the
// grouping. Direct applications follow rules of their own in each statement
// (the warehouse they are joined through, kind "P", the last purchase of the
// company and warehouse in the cost-object summary), so the cases below hold
// them to rows where those rules meet.
void TestReportStatements::statementsAgreeOnTotals_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QList<int>>("staged");

    QTest::newRow("stock, average cost") << "ADMATERIAL=0;ADSERVICO=0;VALOR=0" << QList<int>();
    QTest::newRow("stock, last purchase") << "ADMATERIAL=0;ADSERVICO=0;VALOR=1" << QList<int>();
    // Services join in only at average cost. At last purchase service 200 is worth 100 in one
    // cost-object statement and 120 in the other, so the totals could not agree.
    QTest::newRow("stock and services, average cost") << "ADMATERIAL=0;VALOR=0" << QList<int>();
    QTest::newRow("services only, average cost") << "ESTOQUE=0;ADMATERIAL=0;VALOR=0" << QList<int>();
    QTest::newRow("one material, every kind, average cost") << "CODIGO_MATERIAL=100;VALOR=0" << QList<int>();
    QTest::newRow("one material, every kind, last purchase") << "CODIGO_MATERIAL=100;VALOR=1" << QList<int>();
    QTest::newRow("stock of one company, last purchase")
        << "ADMATERIAL=0;ADSERVICO=0;VALOR=1;CODIGO_EMPRESA=1" << QList<int>();
    QTest::newRow("stock of one warehouse and family, average cost")
        << "ADMATERIAL=0;ADSERVICO=0;VALOR=0;CODIGO_ALMOXARIFADO=10;CODIGO_FAMILIA=1" << QList<int>();
    QTest::newRow("listed object with descendants, stock and services")
        << "ADMATERIAL=0;VALOR=0;TODOS_OBJ_CUSTO=0;INCLUIR_FILHOS=S" << QList<int>{10};
    QTest::newRow("listed objects alone, stock, last purchase")
        << "ADMATERIAL=0;ADSERVICO=0;VALOR=1;TODOS_OBJ_CUSTO=0;INCLUIR_FILHOS=N" << QList<int>{10, 11};
}

void TestReportStatements::statementsAgreeOnTotals()
{
    QFETCH(QString, params);
    QFETCH(QList<int>, staged);
    stage(staged);
    // Wraps the statement as a subquery and sums it on the server. The inner column names are
    // quoted because PostgreSQL would otherwise fold them to lower case. The closing parenthesis
    // starts a new line, so a line comment at the end of the statement cannot swallow it.
    auto totals = [&params](const char *statement) {
        consumo::Query q;
        q.setSql(QStringLiteral("SELECT SUM(S.\"QUANTIDADE\") Q, SUM(S.\"VALOR\") V, COUNT(*) N FROM (\n")
                 + consumo::reportStatement(QLatin1String(statement)) + QStringLiteral("\n) S"));
        bindParams(q, params);
        q.open();
        // Plain values are returned, so nothing refers to the query once the lambda ends.
        return std::tuple{q.fieldByName(QStringLiteral("Q")).asDouble(), q.fieldByName(QStringLiteral("V")).asDouble(),
                          q.fieldByName(QStringLiteral("N")).asInteger()};
    };
    const auto [quantity, value, rowCount] = totals("Q_Relatorio");
    // Guards against an empty comparison: four statements without rows would agree too. The
    // non-zero quantity is also needed by qFuzzyCompare below, which is relative and does not work
    // against zero.
    QVERIFY(rowCount > 0);
    QVERIFY(quantity != 0.0);
    for (const char *statement : {"Q_RelatorioDetalhe", "Q_RelatorioObjetoCusto", "Q_RelatorioObjetoCustoDetalhe"}) {
        const auto [q, v, n] = totals(statement);
        // Row counts are not compared with the first statement, only required to be positive: the
        // statements group differently, so the same totals may be spread over more or fewer rows.
        QVERIFY2(n > 0, statement);
        QVERIFY2(qFuzzyCompare(q, quantity), qPrintable(QStringLiteral("%1: quantity %2, family summary %3")
                                                            .arg(QLatin1String(statement)).arg(q).arg(quantity)));
        // Adding 1 to both sides keeps the comparison usable when the value is 0, which, unlike
        // the quantity, is not ruled out beforehand.
        QVERIFY2(qFuzzyCompare(1.0 + v, 1.0 + value),
                 qPrintable(QStringLiteral("%1: value %2, family summary %3")
                                .arg(QLatin1String(statement)).arg(v).arg(value)));
    }
}

// The codes are an array literal and the expected text is "position|code|description" for each
// entry, joined with commas.
void TestReportStatements::costObjectValidation_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("registered") << "{11}" << "1|11|Linha";
    // An unknown code still gets a row with its position, and a null code marks it as not
    // registered; dropping it would leave the caller unable to tell which entry failed.
    QTest::newRow("not registered") << "{999}" << "1|null|null";
    QTest::newRow("in the list's order, repeats kept") << "{12,999,11,12}"
        << "1|12|Célula,2|null|null,3|11|Linha,4|12|Célula";
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits. Code 1 stands next to it and is
    // not registered, so the two must get different answers.
    QTest::newRow("beyond 32 bits") << "{4294967297,1}" << "1|4294967297|Acima de 32 bits,2|null|null";
    // 18446744073709551617 is 2^64 + 1, beyond any 64-bit integer, so the code has to travel as
    // text or as an exact number the whole way.
    QTest::newRow("beyond 64 bits") << "{18446744073709551617}" << "1|18446744073709551617|Acima de 64 bits";
    QTest::newRow("empty list") << "{}" << "";
}

void TestReportStatements::costObjectValidation()
{
    QFETCH(QString, codes);
    QFETCH(QString, expected);
    consumo::Query q;
    q.setSql(consumo::reportStatement(QStringLiteral("Q_ValidaObjetoCusto")));
    q.paramByName(QStringLiteral("codigos_objeto_custo")).setText(codes);
    q.open();
    QStringList out;
    // The code is read with asString and not through text(), which would cut a value held as a
    // double to 10 significant digits; the longest code here has 20.
    for (; !q.eof(); q.next())
        out << q.fieldByName(QStringLiteral("ordem")).asString() + QLatin1Char('|')
                   + (q.fieldByName(QStringLiteral("codigo_objeto_custo")).isNull()
                          ? QStringLiteral("null") : q.fieldByName(QStringLiteral("codigo_objeto_custo")).asString())
                   + QLatin1Char('|')
                   + text(q.fieldByName(QStringLiteral("descricao")));
    QCOMPARE(out.join(QLatin1Char(',')), expected);
}

// The text is bound without complaint and the error comes when the query is opened. Only open() is
// inside the check, so an exception from the lines before it would not count as the expected one.
void TestReportStatements::costObjectValidationRejectsText()
{
    consumo::Query q;
    q.setSql(consumo::reportStatement(QStringLiteral("Q_ValidaObjetoCusto")));
    q.paramByName(QStringLiteral("codigos_objeto_custo")).setText(QStringLiteral("{abc}"));
    QVERIFY_THROWS_EXCEPTION(std::exception, q.open());
}

// Checks the entries of the company list in order, beginning with code 0 for all companies. The
// label pads the code to two digits, 7 as "( 07)"; 123 does not fit and shows as "(###)", while
// the code column still holds the real number.
void TestReportStatements::companyList()
{
    consumo::Query q;
    q.setSql(consumo::reportStatement(QStringLiteral("q_Empresa")));
    q.open();
    QCOMPARE(q.fieldName(0), QStringLiteral("CODIGO_EMPRESA"));
    QCOMPARE(q.fieldName(1), QStringLiteral("RAZAO_SOCIAL"));
    // Company 2 is not permitted to the test user.
    QCOMPARE(rows(q, {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL")}),
             (QStringList{"0| <Todas>", "1|( 01) Alfa Ltda", "7|( 07) Sete Irmãos Ltda",
                          "123|(###) Cento e Vinte e Três Ltda"}));
}

// An unknown name fails while the statement is looked up, before any query exists, so a misspelt
// name cannot pass for an empty result.
void TestReportStatements::missingStatementThrows()
{
    QVERIFY_THROWS_EXCEPTION(consumo::ModuleError, consumo::reportStatement(QStringLiteral("Q_NaoExiste")));
}

// Starts a QCoreApplication without a GUI, so these tests need the database but no display.
QTEST_GUILESS_MAIN(TestReportStatements)
#include "tst_reportstatements.moc"
