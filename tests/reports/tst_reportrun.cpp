// The report run without a window, on the real server: the ten-way choice with
// every bound parameter and caption, the stops and what they leave behind, the
// cost-object list, the bindings taken when the statement opens, the print
// handlers, and each layout printed to PDF and read back.
#include "ReportFixture.h"

#include "engine/ModelProbe.h"

#include "base/DatabaseError.h"
#include "data/Query.h"
#include "engine/Report.h"
#include "data/ServerRoutines.h"
#include "reports/CompanyList.h"
#include "reports/ReportLayoutLabels.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRun.h"
#include "reports/ReportStop.h"
#include "reports/sql/ReportStatements.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace consumo;

namespace {

// Puts kind and value into one string, so a comparison also catches a parameter bound with the
// wrong type: the number 1 gives "F:1" as a float and "I:1" as an integer.
QString paramText(const Param &p)
{
    switch (p.kind()) {
    case Param::Kind::Float:
        // QString::number keeps six significant digits for a double. That is enough for the 0 and
        // 1 switches compared here, but a long code bound as a float would come out rounded.
        return QStringLiteral("F:") + QString::number(p.value().toDouble());
    case Param::Kind::Integer:
        return QStringLiteral("I:") + QString::number(p.value().toLongLong());
    case Param::Kind::Text:
        return QStringLiteral("T:") + p.value().toString();
    case Param::Kind::Date:
        return QStringLiteral("D:") + p.value().toDate().toString(Qt::ISODate);
    case Param::Kind::Null:
        // Nothing follows the colon, which keeps null apart from an empty text, shown as "T:".
        return QStringLiteral("N:");
    default:
        // A kind without its own letter shows as "?", so an expected string with a known letter
        // can't match it by accident.
        return QStringLiteral("?:") + p.value().toString();
    }
}

// Every parameter of the statement as NAME=KIND:value, sorted.
QStringList boundParams(Query &q)
{
    // The query must already have its statement text, since the names come from its parameters.
    // Sorting frees the comparison from the order in which the statement mentions them; the
    // expected list has to be sorted the same way.
    QStringList out;
    for (const QString &name : q.paramNames())
        out << name + QLatin1Char('=') + paramText(q.paramByName(name));
    out.sort();
    return out;
}


// Formats with the default locale, including its group separators, because the result is searched
// for in the printed text. Under an English locale 1234.5 becomes "1,234.50".
QString amount(double v) { return QLocale().toString(v, 'f', 2); }

} // namespace

// One fixture and one company list serve the whole class, while the filter and the run are made
// anew for each test row. A test sets m_filter, calls prepare() or execute() on the run, and then
// looks at the statements, the captions and the scratch list. Database changes outlive a row, so
// whoever makes one has to undo it.
class TestReportRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void choiceMatrix_data();
    void choiceMatrix();
    void stops_data();
    void stops();
    void lineThatIsNoNumberIsRefusedAndLeavesTheConnectionUsable();
    void costObjectCodes_data();
    void costObjectCodes();
    void codeFilters_data();
    void codeFilters();
    void readOnlySessionWritesNothing_data();
    void readOnlySessionWritesNothing();
    void longListInOneStatement();
    void costObjectList_data();
    void costObjectList();
    void repeatedCodeCountsEachMovementOnce();
    void statementOpensWithTheFieldsOfThatMoment();
    void printHandlers_data();
    void printHandlers();
    void commitmentCaption_data();
    void commitmentCaption();
    void logoOncePerImageNeverAnError();
    void endToEndPdf_data();
    void endToEndPdf();

private:
    // Valid only after a prepare() that got as far as choosing a layout, because it follows the
    // run's last choice.
    Query &chosenQuery();
    void setOptions(int summary, bool details, bool second, bool materials);

    std::unique_ptr<ReportFixture> m_fx;
    std::unique_ptr<CompanyList> m_companies;
    std::unique_ptr<ReportRun> m_run;
    // The run reads this through a callback rather than holding its own copy from construction, so
    // a test may change it at any time after init().
    ReportFilter m_filter;
    // Handed to the run through a callback like the filter; commitmentCaption fills it from the
    // database setting.
    bool m_unified = false;
};

void TestReportRun::initTestCase()
{
    // The fixture comes first because the script and the company list work on its database. The
    // script runs before the list opens, so the list can hold companies the script adds.
    m_fx = std::make_unique<ReportFixture>(QStringLiteral("reportrun"));
    m_fx->db().execFile(QStringLiteral("tests/reports/whole_codes.sql"));
    m_companies = std::make_unique<CompanyList>();
    m_companies->open();
}

void TestReportRun::cleanupTestCase()
{
    // Taken down in reverse order of creation: the run holds a plain pointer to the company list,
    // and the fixture with its connection goes last.
    m_run.reset();
    m_companies.reset();
    m_fx.reset();
}

// Qt Test calls this before each data row, not just once per test function, so rows can't pass
// filter settings or a used run on to one another.
void TestReportRun::init()
{
    m_filter = ReportFilter::defaults(ReportFixture::march(1), ReportFixture::march(31));
    m_unified = false;
    // The list is shared by the whole class, so a company located by an earlier row must be left
    // behind here.
    m_companies->locate(0);
    // The callbacks capture this and read the members when they are called. Assigning a whole new
    // ReportFilter to m_filter therefore works without building the run again.
    m_run = std::make_unique<ReportRun>(
        ReportRun::Sources{[this] { return m_filter; }, [this] { return m_unified; }, m_companies.get()});
}

void TestReportRun::cleanup()
{
    m_run.reset();
    // Done here and not at the end of commitmentCaption, because a failed QCOMPARE returns from
    // the test at once while cleanup() still runs. Otherwise the unified setting would stay on for
    // the rows that follow.
    m_fx->db().exec(QStringLiteral("update karvo.config_karvo set plano_contas_unificado = 0"));
}

Query &TestReportRun::chosenQuery()
{
    // Compares with one name only: a choice other than "Q_Relatorio" counts as the cost-object
    // side.
    return m_run->lastChoice().query == QLatin1String("Q_Relatorio") ? m_run->Q_Relatorio()
                                                                     : m_run->Q_RelatorioObjetoCusto();
}

void TestReportRun::setOptions(int summary, bool details, bool second, bool materials)
{
    // 0 means by family and any other number by cost object. The remaining filter fields keep what
    // init() or the test gave them.
    m_filter.summary = summary == 0 ? ReportFilter::Summary::Family : ReportFilter::Summary::CostObject;
    m_filter.details = details;
    m_filter.showSecondLevel = second;
    m_filter.showMaterials = materials;
}

// --- the ten ways ------------------------------------------------------------------

void TestReportRun::choiceMatrix_data()
{
    QTest::addColumn<int>("summary");   // 0 by family, 1 by cost object
    QTest::addColumn<bool>("details");
    // The second level depends on the summary: cost objects below families, or families below cost
    // objects. It drives EXIBE_OBJETO on the first side and EXIBE_FAMILIA on the other.
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("materials");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("costObjectLabel");

    // Second level and materials are off here, yet both switches are expected as 1: details
    // override the two options. The cost-object details row has them on and expects the same
    // switches.
    QTest::newRow("family, details") << 0 << true << false << false << "Q_Relatorio" << "Q_RelatorioDetalhe"
        << "ppReport_FAnalitico" << QStringList{"EXIBE_MATERIAL=F:1", "EXIBE_OBJETO=F:1", "TIPO=F:1"} << "lblObjetoCusto9";
    QTest::newRow("family, cost objects and materials") << 0 << false << true << true << "Q_Relatorio" << "Q_Relatorio"
        << "ppReport_FOM" << QStringList{"EXIBE_MATERIAL=F:1", "EXIBE_OBJETO=F:1", "TIPO=F:0"} << "lblObjetoCusto4";
    QTest::newRow("family, cost objects") << 0 << false << true << false << "Q_Relatorio" << "Q_Relatorio"
        << "ppReport_FO" << QStringList{"EXIBE_MATERIAL=F:0", "EXIBE_OBJETO=F:1", "TIPO=F:0"} << "LblObjetoCusto2";
    QTest::newRow("family, materials") << 0 << false << false << true << "Q_Relatorio" << "Q_Relatorio"
        << "ppReport_FM" << QStringList{"EXIBE_MATERIAL=F:1", "EXIBE_OBJETO=F:0", "TIPO=F:0"} << "lblObjetoCusto3";
    QTest::newRow("family alone") << 0 << false << false << false << "Q_Relatorio" << "Q_Relatorio"
        << "ppReport_F" << QStringList{"EXIBE_MATERIAL=F:0", "EXIBE_OBJETO=F:0", "TIPO=F:0"} << "LblObjetosCusto1";
    QTest::newRow("cost object, details") << 1 << true << true << true << "Q_RelatorioObjetoCusto"
        << "Q_RelatorioObjetoCustoDetalhe" << "ppReport_OAnalitico"
        << QStringList{"EXIBE_FAMILIA=F:1", "EXIBE_MATERIAL=F:1", "TIPO=F:1"} << "lblObjetoCusto10";
    QTest::newRow("cost object, families and materials") << 1 << false << true << true << "Q_RelatorioObjetoCusto"
        << "Q_RelatorioObjetoCusto" << "ppReport_OFM"
        << QStringList{"EXIBE_FAMILIA=F:1", "EXIBE_MATERIAL=F:1", "TIPO=F:0"} << "lblObjetoCusto5";
    QTest::newRow("cost object, families") << 1 << false << true << false << "Q_RelatorioObjetoCusto"
        << "Q_RelatorioObjetoCusto" << "ppReport_OF"
        << QStringList{"EXIBE_FAMILIA=F:1", "EXIBE_MATERIAL=F:0", "TIPO=F:0"} << "lblObjetoCusto7";
    QTest::newRow("cost object, materials") << 1 << false << false << true << "Q_RelatorioObjetoCusto"
        << "Q_RelatorioObjetoCusto" << "ppReport_OM"
        << QStringList{"EXIBE_FAMILIA=F:0", "EXIBE_MATERIAL=F:1", "TIPO=F:0"} << "lblObjetoCusto8";
    QTest::newRow("cost object alone") << 1 << false << false << false << "Q_RelatorioObjetoCusto"
        << "Q_RelatorioObjetoCusto" << "ppReport_O"
        << QStringList{"EXIBE_FAMILIA=F:0", "EXIBE_MATERIAL=F:0", "TIPO=F:0"} << "lblObjetoCusto6";
}

void TestReportRun::choiceMatrix()
{
    QFETCH(int, summary);
    QFETCH(bool, details);
    QFETCH(bool, second);
    QFETCH(bool, materials);
    QFETCH(QString, query);
    QFETCH(QString, statement);
    QFETCH(QString, layout);
    QFETCH(QStringList, switches);
    QFETCH(QString, costObjectLabel);

    // The filters below get values that differ from one another where possible (company 1, group
    // 11, material 100, warehouse 10), so a value bound to the wrong parameter shows up in the
    // comparison.
    setOptions(summary, details, second, materials);
    // The company is set in two places: the list the run was given and the code in the filter.
    m_companies->locate(1);
    m_filter.company = 1;
    m_filter.family = {1, "1", "Fixadores"};
    m_filter.group = {11, "11", "Parafusaria"};
    m_filter.material = {100, "100", "Parafuso"};
    m_filter.warehouse = {10, "10", "Central"};
    m_filter.costObjects = "10";
    m_filter.includeChildren = false;
    m_filter.directMaterials = true;
    // Basis 1 is expected back twice, as the parameter VALOR=I:1 and as the caption "Última
    // compra" on the layouts.
    m_filter.valueBasis = 1;

    Report &chosen = m_run->prepare();
    QCOMPARE(chosen.name(), layout);
    QCOMPARE(m_run->lastChoice().query, query);
    // Taken after prepare(), since the choice it depends on is made there.
    Query &q = chosenQuery();
    QVERIFY(q.isOpen());
    QCOMPARE(q.sql(), reportStatement(statement));
    // Both statements get their text, whichever side is chosen.
    const QString detail = details ? QStringLiteral("Detalhe") : QString();
    QCOMPARE(m_run->Q_Relatorio().sql(), reportStatement(QStringLiteral("Q_Relatorio") + detail));
    QCOMPARE(m_run->Q_RelatorioObjetoCusto().sql(), reportStatement(QStringLiteral("Q_RelatorioObjetoCusto") + detail));

    QStringList expected{"ADMATERIAL=F:1", "ADSERVICO=F:0", "CODIGO_ALMOXARIFADO=I:10", "CODIGO_EMPRESA=I:1",
                         "CODIGO_FAMILIA=I:1", "CODIGO_GRUPO=I:11", "CODIGO_MATERIAL=I:100",
                         "DATA_FINAL=D:2026-03-31", "DATA_INICIAL=D:2026-03-01", "ESTOQUE=F:1",
                         "INCLUIR_FILHOS=T:N", "LISTA_OBJ_CUSTO=N:", "TODOS_OBJ_CUSTO=F:0", "VALOR=I:1"};
    // The row adds its three switches, which makes seventeen. A parameter too many fails the
    // comparison just as a missing one does.
    expected << switches;
    expected.sort();
    QCOMPARE(boundParams(q), expected);

    QCOMPARE(m_run->lastChoice().costObjectLabel, costObjectLabel);
    // A single code is captioned together with its description.
    QCOMPARE(chosen.labelCaption(costObjectLabel), QStringLiteral("10 - Fábrica"));
    // The filter captions are expected on each layout and not just on the chosen one, so a layout
    // fetched by name shows them as well.
    for (const ReportLayoutLabels &l : ReportLayoutLabels::all()) {
        const Report &r = m_run->layout(l.layout);
        QCOMPARE(r.labelCaption(l.valueBasis), QStringLiteral("Última compra"));
        QCOMPARE(r.labelCaption(l.family), QStringLiteral("(1) - Fixadores"));
        QCOMPARE(r.labelCaption(l.group), QStringLiteral("(11) - Parafusaria"));
        QCOMPARE(r.labelCaption(l.material), QStringLiteral("(100) - Parafuso"));
        QCOMPARE(r.labelCaption(l.items), QStringLiteral("Estoque/Aplicação Direta"));
        if (l.layout != layout)   // only the chosen layout gets the cost objects
            QCOMPARE(r.labelCaption(l.costObjects), QStringLiteral("-"));
    }
    m_run->close();
    QVERIFY(!q.isOpen());
}

// --- stops -------------------------------------------------------------------------

void TestReportRun::stops_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("items");          // bits: 1 stock, 2 direct materials, 4 direct services
    QTest::addColumn<QString>("costObjects");
    QTest::addColumn<QString>("message");    // empty: the run goes on
    QTest::addColumn<bool>("errorIcon");
    QTest::addColumn<QStringList>("staged"); // key 1 afterwards; the previous run left 77

    const QDate d10 = ReportFixture::march(10), d11 = ReportFixture::march(11);
    // A stop raised before staging must leave the scratch list alone, so the 77 of the previous
    // run is still there.
    const QStringList previous{"77"};
    // The period includes both ends, so one day from the 10th to the 10th is valid. With no code
    // typed the run still empties the list, hence no 77 afterwards.
    QTest::newRow("equal dates pass") << d10 << d10 << 1 << "" << "" << false << QStringList();
    QTest::newRow("last day before the first") << d11 << d10 << 1 << "" << ReportRun::periodOrderMessage() << false << previous;
    QTest::newRow("first day no date") << QDate() << d10 << 1 << "" << ReportRun::periodMessage() << false << previous;
    QTest::newRow("last day no date") << d10 << QDate() << 1 << "" << ReportRun::periodMessage() << false << previous;
    // Both conditions fail here, since items is 0 too; the expected message shows which check
    // comes first.
    QTest::newRow("order checked before items") << d11 << d10 << 0 << "" << ReportRun::periodOrderMessage() << false << previous;
    QTest::newRow("no item") << d10 << d11 << 0 << "" << ReportRun::itemsMessage() << false << previous;
    QTest::newRow("only direct services") << d10 << d11 << 4 << "" << "" << false << QStringList();
    // Lines are handled in order, so code 10 is already staged when 99999 stops the run, and it
    // stays there.
    QTest::newRow("unregistered code after a good one") << d10 << d11 << 1 << "10\n99999"
        << "Objeto Custo (99999) não cadastrado!" << true << QStringList{"10"};
    // The message keeps the blanks around the code. The list is empty because the 77 was cleared
    // before the first code was checked.
    QTest::newRow("unregistered code shown as typed") << d10 << d11 << 1 << " 99999 "
        << "Objeto Custo ( 99999 ) não cadastrado!" << true << QStringList();
}

void TestReportRun::stops()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, items);
    QFETCH(QString, costObjects);
    QFETCH(QString, message);
    QFETCH(bool, errorIcon);
    QFETCH(QStringList, staged);

    // Stands for what an earlier run left under key 1, so that clearing the list can be told apart
    // from not touching it.
    m_fx->stage({"77"});
    m_filter.firstDay = first;
    m_filter.lastDay = last;
    // Each bit becomes one switch: 4 turns on direct services alone, and 0 leaves the three off,
    // which is the "no item" case.
    m_filter.stock = items & 1;
    m_filter.directMaterials = items & 2;
    m_filter.directServices = items & 4;
    m_filter.costObjects = costObjects;
    m_filter.details = true;

    // Stays empty when the run goes on, which is what rows without a message expect. Only
    // ReportStop is caught, so a database error isn't mistaken for a stop.
    QString stopped;
    bool error = false;
    bool memo = false;
    try {
        m_run->prepare();
    } catch (const ReportStop &stop) {
        stopped = stop.message();
        error = stop.icon() == ReportStop::Icon::Error;
        memo = stop.focus() == ReportStop::Focus::CostObjects;
    }
    QCOMPARE(stopped, message);
    QCOMPARE(error, errorIcon);
    // The error icon and the focus on the cost-object field go together: stops on a code carry
    // both, stops on period or items neither.
    QCOMPARE(memo, errorIcon);
    // The statement texts are set before any check.
    QCOMPARE(m_run->Q_Relatorio().sql(), reportStatement(QStringLiteral("Q_RelatorioDetalhe")));
    QCOMPARE(m_fx->stagedCostObjects(), staged);
    // The validation statement stays open after a stop on a code. In the other rows it is never
    // needed, because their cost-object text is empty or the run stopped earlier.
    QCOMPARE(m_run->Q_ValidaObjetoCusto().isOpen(), errorIcon);
    if (message.isEmpty()) {
        QVERIFY(m_run->Q_Relatorio().isOpen());
        QCOMPARE(m_run->Q_Relatorio().paramByName("ADSERVICO").value().toDouble(), double((items & 4) ? 1 : 0));
    }
    m_run->close();
}

void TestReportRun::lineThatIsNoNumberIsRefusedAndLeavesTheConnectionUsable()
{
    m_filter.costObjects = "10\nabc";
    QString stopped;
    try {
        m_run->prepare();
    } catch (const ReportStop &stop) {
        stopped = stop.message();
    }
    QCOMPARE(stopped, CostObjectStaging::notANumber(2, "abc"));
    QCOMPARE(m_fx->stagedCostObjects(), QStringList{"10"});
    // The next run works on the same connection.
    m_filter.costObjects = "10";
    // Uses the same run object, without a close() after the stop. It would fail if the refused
    // line had left the connection in an aborted transaction.
    m_run->prepare();
    QVERIFY(m_run->Q_Relatorio().rowCount() > 0);
    QCOMPARE(m_fx->stagedCostObjects(), QStringList{"10"});
    m_run->close();
}

// Codes are whole numbers of any width: January 2025 holds one requisition of
// cost object 1 and one of 4294967297 (1 in a 32-bit integer).
void TestReportRun::costObjectCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");   // empty: the run goes on
    QTest::addColumn<QStringList>("staged");
    QTest::addColumn<QStringList>("reported");   // cost objects of the rows

    // The wording is spelled out instead of taken from CostObjectStaging::notANumber, so a change
    // of the message is noticed. %1 is the line number counted from 1, %2 the text of the line.
    const QString bad = QStringLiteral("Objeto de Custo, linha %1 (%2): o código não é um número inteiro.");
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would be 1, and the row would report cost object 1
    // instead.
    QTest::newRow("beyond 32 bits") << "4294967297" << "" << QStringList{"4294967297"} << QStringList{"4294967297"};
    QTest::newRow("one") << "1" << "" << QStringList{"1"} << QStringList{"1"};
    // Blanks and tabs around a code are ignored. The staged codes are compared in numeric order,
    // not in the order typed.
    QTest::newRow("both, blanks around") << " 4294967297 \n\t1" << "" << QStringList{"1", "4294967297"}
                                         << QStringList{"1", "4294967297"};
    QTest::newRow("plus sign") << "+1" << "" << QStringList{"1"} << QStringList{"1"};
    // 2^64 + 1 is a well-formed whole number, so it gets the "not registered" message rather than
    // the "not a number" one. Wrapped to 64 bits it would be 1, which is registered.
    QTest::newRow("beyond 64 bits, not registered") << "18446744073709551617"
        << "Objeto Custo (18446744073709551617) não cadastrado!" << QStringList() << QStringList();
    QTest::newRow("letters") << "12a" << bad.arg(1).arg("12a") << QStringList() << QStringList();
    QTest::newRow("semicolon after a good line") << "1\n1;2" << bad.arg(2).arg("1;2") << QStringList{"1"}
                                                 << QStringList();
    QTest::newRow("blank inside") << "4294967297\n\n1 2" << bad.arg(3).arg("1 2") << QStringList{"4294967297"}
                                  << QStringList();
    // These are digits to Unicode, but only the plain 0 to 9 are accepted.
    QTest::newRow("full-width digits") << QString::fromUtf8("１２") << bad.arg(1).arg(QString::fromUtf8("１２"))
                                       << QStringList() << QStringList();
    QTest::newRow("decimal point") << "1.5" << bad.arg(1).arg("1.5") << QStringList() << QStringList();
    QTest::newRow("sign alone") << "-" << bad.arg(1).arg("-") << QStringList() << QStringList();
    // This row and the next hold the same two faults in opposite order. The earlier line decides
    // the message, so checking the form of the whole text before looking up codes would break this
    // one.
    QTest::newRow("unknown before a bad line") << "99999\nabc" << "Objeto Custo (99999) não cadastrado!"
                                               << QStringList() << QStringList();
    QTest::newRow("bad line before an unknown") << "abc\n99999" << bad.arg(1).arg("abc") << QStringList()
                                                << QStringList();
}

void TestReportRun::costObjectCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QStringList, staged);
    QFETCH(QStringList, reported);

    m_fx->stage({"77"});
    m_filter.firstDay = QDate(2025, 1, 1);
    m_filter.lastDay = QDate(2025, 1, 31);
    // Without descendants the rows can only come from the codes typed, which makes the reported
    // list exact.
    m_filter.includeChildren = false;
    // The plainest cost-object layout, with no second level, materials or details to split a cost
    // object into several rows.
    setOptions(1, false, false, false);
    m_filter.costObjects = text;
    QString stopped;
    bool errorIcon = false;
    bool memo = false;
    try {
        m_run->prepare();
    } catch (const ReportStop &stop) {
        stopped = stop.message();
        errorIcon = stop.icon() == ReportStop::Icon::Error;
        memo = stop.focus() == ReportStop::Focus::CostObjects;
    }
    QCOMPARE(stopped, message);
    // In this table each refusal, whether an unknown code or a malformed line, carries the error
    // icon and points to the cost-object field.
    QCOMPARE(errorIcon, !message.isEmpty());
    QCOMPARE(memo, !message.isEmpty());
    QCOMPARE(m_fx->stagedCostObjects(), staged);
    if (message.isEmpty()) {
        Query &q = m_run->Q_RelatorioObjetoCusto();
        QStringList codes;
        for (int row = 0; row < q.rowCount(); ++row)
            codes << q.fieldAt(row, q.fieldIndex("CODIGO_OBJETO_CUSTO")).asString();
        QCOMPARE(codes, reported);
    }
    m_run->close();
}

// The code fields with codes up to 2^53 (July 2025): each finds the rows coded
// under it, never those of its neighbour 1234567890123460, which a code
// rounded to 15 significant digits would find.
void TestReportRun::codeFilters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QList<qint64>>("materials");
    const qint64 wide = Q_INT64_C(1234567890123457);
    // The steps cover a small code, 2^31 + 1 beyond a signed 32-bit integer, a 16-digit one, and
    // 2^53, up to which a double holds each whole number exactly.
    const QList<qint64> all{7, Q_INT64_C(2147483649), wide, Q_INT64_C(9007199254740992)};
    // Filtering by material finds that material alone. The four other fields below find the four
    // materials together, because their rows share the one wide code.
    for (const qint64 code : all)
        QTest::addRow("material %lld", code) << "material" << code << QList<qint64>{code};
    for (const char *field : {"company", "warehouse", "family", "group"})
        QTest::addRow("%s %lld", field, wide) << field << wide << all;
}

void TestReportRun::codeFilters()
{
    QFETCH(QString, field);
    QFETCH(qint64, code);
    QFETCH(QList<qint64>, materials);

    m_filter.firstDay = QDate(2025, 7, 1);
    m_filter.lastDay = QDate(2025, 7, 31);
    // Family summary with materials, so that the rows carry CODIGO_MATERIAL.
    setOptions(0, false, false, true);
    // For "company" this falls through to the material filter, but the reference isn't used then:
    // the company goes through its own field and the list.
    CodeFilter &filtered = field == QLatin1String("warehouse") ? m_filter.warehouse
                           : field == QLatin1String("family")  ? m_filter.family
                           : field == QLatin1String("group")   ? m_filter.group
                                                               : m_filter.material;
    if (field == QLatin1String("company")) {
        m_filter.company = code;
        // Checked, because if the wide code weren't in the list the run would go on with another
        // company and the row would prove nothing.
        QVERIFY(m_companies->locate(code));
    } else {
        filtered.value = code;
        filtered.text = QString::number(code);
    }
    m_run->prepare();
    Query &q = m_run->Q_Relatorio();
    QList<qint64> found;
    for (int row = 0; row < q.rowCount(); ++row)
        found << q.fieldAt(row, q.fieldIndex("CODIGO_MATERIAL")).asInteger();
    // The report has its own row order; what matters here is which materials were found.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, materials);
    m_run->close();
}

// On a session that cannot write the codes reach the statement as a parameter:
// the same rows, captions and messages as staging them, and nothing written.
void TestReportRun::readOnlySessionWritesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("children");
    QTest::newRow("every cost object") << "" << true;
    QTest::newRow("one with descendants") << "10" << true;
    QTest::newRow("one alone") << "10" << false;
    QTest::newRow("repeated codes") << "11\n12\n11" << true;
    QTest::newRow("blank lines only") << " \n " << true;
    QTest::newRow("unknown code") << "10\n99999" << true;
    QTest::newRow("no number") << "10\nx" << true;
}

void TestReportRun::readOnlySessionWritesNothing()
{
    QFETCH(QString, text);
    QFETCH(bool, children);
    m_filter.costObjects = text;
    m_filter.includeChildren = children;
    // The details layout by cost object, so the comparison covers the detail statement.
    setOptions(1, true, true, true);

    // What can be seen of a run. After a stop just the message is filled, so two refused runs
    // compare equal only if they stopped for the same reason.
    struct Outcome {
        QString stop;
        QString caption;
        QStringList rows;
        QString list;
    };
    const auto runOnce = [this] {
        Outcome o;
        try {
            Report &r = m_run->prepare();
            o.caption = r.labelCaption(m_run->lastChoice().costObjectLabel);
            Query &q = chosenQuery();
            for (int row = 0; row < q.rowCount(); ++row) {
                QStringList cells;
                // Each column goes in as text and the rows keep their order, so the two ways must
                // agree on sorting as well as on values.
                for (int c = 0; c < q.fieldCount(); ++c)
                    cells << q.fieldAt(row, c).asString();
                o.rows << cells.join(QLatin1Char('|'));
            }
            o.list = paramText(q.paramByName("LISTA_OBJ_CUSTO"));
        } catch (const ReportStop &stop) {
            o.stop = stop.message();
        }
        // Also reached after a stop, so the second run starts from closed statements.
        m_run->close();
        return o;
    };
    // The writable session gives the reference. It has to come first because it fills the scratch
    // list, which is then overwritten with 77 for the second half.
    const Outcome writable = runOnce();
    if (writable.stop.isEmpty())
        QCOMPARE(writable.list, QStringLiteral("N:"));   // null: the statement reads the scratch list

    // Staged while the session can still write; after the next statement this would fail.
    m_fx->stage({"77"});
    m_fx->db().exec(QStringLiteral("set default_transaction_read_only = on"));
    const Outcome readOnly = runOnce();
    // Switched back before the first comparison. A failing QCOMPARE leaves the function, and the
    // shared connection would stay read-only for the tests that follow.
    m_fx->db().exec(QStringLiteral("set default_transaction_read_only = off"));

    QCOMPARE(readOnly.stop, writable.stop);
    QCOMPARE(readOnly.caption, writable.caption);
    QCOMPARE(readOnly.rows, writable.rows);
    // The brace opens a PostgreSQL array literal. Text with nothing but blank lines still has to
    // bind a list, since it doesn't mean every cost object; an empty text is left out of this
    // check.
    if (writable.stop.isEmpty() && !text.isEmpty())
        QVERIFY(readOnly.list.startsWith(QStringLiteral("T:{")));
    QCOMPARE(m_fx->stagedCostObjects(), QStringList{"77"});   // untouched
}

// A long list is staged by one validation and one insert: the same rows in
// the scratch list as the codes staged one by one through the routines.
void TestReportRun::longListInOneStatement()
{
    // Registers the codes 100001 to 110000, because a code that isn't registered would stop the
    // run at its line.
    m_fx->db().exec(QStringLiteral(
        "insert into karvo_ger.objeto_custo (codigo_objeto_custo, descricao, classificacao) "
        "select 100000 + g, 'Lista ' || g, 'ANALÍTICO' from generate_series(1, 10000) g"));
    QStringList lines;
    // 7919 shares no factor with 10000, so the remainders run through 0 to 9999 once each: i = 0
    // gives 100001, i = 1 gives 107920, i = 2 gives 105839. The largest product, about 79 million,
    // fits an int.
    for (int i = 0; i < 10000; ++i)
        lines << QString::number(100000 + 1 + (i * 7919) % 10000);   // every code once, out of order
    lines << lines.first();                                          // and one twice
    m_filter.costObjects = lines.join(QLatin1Char('\n'));
    m_run->prepare();
    m_run->close();
    // Read before the list is cleared below. Ordering by number makes the two strings comparable
    // whatever the insert order, and the repeated code appears twice in them.
    const QString staged = m_fx->db().scalar(QStringLiteral(
        "select string_agg(numero::text, ',' order by numero) from karvo.clausula_in where chave = 1"));

    // Builds the reference the slow way: clear key 1, then one call for each line, the repeated
    // one included.
    LimpaClausulaIn(1);
    for (const QString &code : lines)
        InsereClausulaIn(1, QVariant(code.toLongLong()));
    QCOMPARE(m_fx->db().scalar(QStringLiteral(
                 "select string_agg(numero::text, ',' order by numero) from karvo.clausula_in where chave = 1")),
             staged);
    // 10000 distinct codes and one repeat: the count is of lines staged, not of different codes.
    QCOMPARE(m_run->lastStage().count, 10001);
    m_fx->db().exec(QStringLiteral("delete from karvo_ger.objeto_custo where codigo_objeto_custo > 100000"));
}

// --- the cost-object list ----------------------------------------------------------

void TestReportRun::costObjectList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("all");
    QTest::addColumn<QStringList>("staged");
    QTest::addColumn<QString>("caption");

    QTest::newRow("empty") << "" << 1.0 << QStringList() << "(0) - <Todos>";
    // The description appears for a single code; with several lines the caption is just the codes
    // joined by " - ".
    QTest::newRow("one line with its description") << "15" << 0.0 << QStringList{"15"} << "15 - Depósito";
    // The caption follows the typed order, 10 before 2, while the staged codes are compared in
    // numeric order.
    QTest::newRow("lines with a blank between") << "10\n\n2" << 0.0 << QStringList{"2", "10"} << "10 - 2";
    QTest::newRow("line breaks of another system") << "10\r\n2\r\n" << 0.0 << QStringList{"2", "10"} << "10 - 2";
    // Duplicates are staged as typed and not merged. That their movements aren't counted twice is
    // left to the statement, which repeatedCodeCountsEachMovementOnce checks.
    QTest::newRow("the same code twice") << "10\n10" << 0.0 << QStringList{"10", "10"} << "10 - 10";
    QTest::newRow("blank lines only") << "  \n\t\n " << 0.0 << QStringList() << "";
}

void TestReportRun::costObjectList()
{
    QFETCH(QString, text);
    QFETCH(double, all);
    QFETCH(QStringList, staged);
    QFETCH(QString, caption);

    m_fx->stage({"77"});
    m_filter.costObjects = text;
    Report &r = m_run->prepare();
    QCOMPARE(m_run->Q_Relatorio().paramByName("TODOS_OBJ_CUSTO").value().toDouble(), all);
    QCOMPARE(m_fx->stagedCostObjects(), staged);
    QCOMPARE(r.labelCaption(m_run->lastChoice().costObjectLabel), caption);
    // Not "all" and no codes: the statement still runs, but nothing can match.
    if (all == 0 && staged.isEmpty())
        QCOMPARE(m_run->Q_Relatorio().rowCount(), 0);
    else
        QVERIFY(m_run->Q_Relatorio().rowCount() > 0);
    m_run->close();
}

void TestReportRun::repeatedCodeCountsEachMovementOnce()
{
    const auto total = [this](const QString &list) {
        m_filter.costObjects = list;
        // The reference may be taken before prepare(), because the run keeps the same query object
        // and opens it in place. The rows must be read before close().
        Query &q = m_run->Q_Relatorio();
        m_run->prepare();
        double sum = 0;
        for (int row = 0; row < q.rowCount(); ++row)
            sum += q.fieldAt(row, q.fieldIndex("VALOR")).asDouble();
        m_run->close();
        return sum;
    };
    const double once = total("10");
    // Without this the comparison below would also hold for a report with no rows, 0 against 0.
    QVERIFY(once != 0);
    QCOMPARE(total("10\n10"), once);
}

void TestReportRun::statementOpensWithTheFieldsOfThatMoment()
{
    Report &r = m_run->prepare();
    Query &q = m_run->Q_Relatorio();
    // The default filter has no warehouse, bound as 0; this is the value that must have changed
    // after the reopening.
    QCOMPARE(q.paramByName("CODIGO_ALMOXARIFADO").value().toDouble(), 0.0);
    // The layout opens the closed statement itself, binding the warehouse,
    // family and group as the fields hold them then.
    m_filter.warehouse = {20, "20", "Filial"};
    m_filter.family = {3, "3", "Elétricos"};
    // Closing is what makes the layout open the statement again. Left open, it would keep the rows
    // and the parameters of prepare().
    q.close();
    r.generate();
    QVERIFY(q.isOpen());
    QCOMPARE(q.paramByName("CODIGO_ALMOXARIFADO").value().toDouble(), 20.0);
    QCOMPARE(q.paramByName("CODIGO_FAMILIA").value().toDouble(), 3.0);
    QVERIFY(q.rowCount() > 0);
    // Shows that the new bindings reached the server and not just the parameter list: the rows
    // hold nothing but materials 300 and 301.
    for (int row = 0; row < q.rowCount(); ++row)
        QVERIFY(QList<qint64>({300, 301}).contains(q.fieldAt(row, q.fieldIndex("CODIGO_MATERIAL")).asInteger()));
    m_run->close();
}

// --- print handlers ----------------------------------------------------------------

void TestReportRun::printHandlers_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<qint64>("warehouse");
    QTest::addColumn<QString>("line");
    for (const ReportLayoutLabels &l : ReportLayoutLabels::all()) {
        const bool of = l.layout == QLatin1String("ppReport_OF");
        QTest::newRow(qPrintable(l.layout + " all")) << l.layout << Q_INT64_C(0) << (of ? "(0) <Todos>" : "(0) -<Todos>");
    }
    QTest::newRow("ppReport_FOM one") << "ppReport_FOM" << Q_INT64_C(10) << "(10) -Central";
    QTest::newRow("ppReport_OF one") << "ppReport_OF" << Q_INT64_C(10) << "(10) Central";
}

void TestReportRun::printHandlers()
{
    QFETCH(QString, layout);
    QFETCH(qint64, warehouse);
    QFETCH(QString, line);
    if (warehouse != 0)
        m_filter.warehouse = {warehouse, QString::number(warehouse), "Central"};
    const ReportLayoutLabels &labels = ReportLayoutLabels::of(layout);
    // Fetched by name without prepare(), so no statement is open and the captions below can only
    // come from the handlers that run while the layout is generated.
    Report &r = m_run->layout(layout);
    const PageDocument doc = r.generate();
    QCOMPARE(r.labelCaption(labels.warehouse), line);
    // session_user is the login of the connection, and doesn't change with a SET ROLE.
    const QString login = m_fx->db().scalar(QStringLiteral("select session_user"));
    QCOMPARE(r.labelCaption(labels.user), QStringLiteral("Usuário: ") + login);
    QVERIFY(!r.image(labels.image).isNull());
    // The statement is closed and not opened by the layout: one blank page.
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.pages.first().texts().isEmpty());
}

void TestReportRun::commitmentCaption_data()
{
    QTest::addColumn<int>("summary");
    QTest::addColumn<int>("configured");
    QTest::addColumn<QString>("caption");
    QTest::newRow("family side, own plan") << 0 << 0 << "Código Empenho";
    QTest::newRow("family side, unified plan") << 0 << 1 << "Conta Contábil";
    QTest::newRow("cost-object side, own plan") << 1 << 0 << "Código Empenho";
    QTest::newRow("cost-object side, unified plan") << 1 << 1 << "Conta Contábil";
}

void TestReportRun::commitmentCaption()
{
    QFETCH(int, summary);
    QFETCH(int, configured);
    QFETCH(QString, caption);
    m_fx->db().exec(QStringLiteral("update karvo.config_karvo set plano_contas_unificado = %1").arg(configured));
    // The setting is read by the run's own function and then handed back through the callback, so
    // the path from the table to the caption is tested as a whole.
    m_unified = ReportRun::readPlanoContaUnificado();
    QCOMPARE(m_unified, configured == 1);
    // Details on, so the run picks ppReport_FAnalitico or ppReport_OAnalitico, whose labels
    // include the one for the commitment.
    setOptions(summary, true, true, true);
    Report &r = m_run->prepare();
    const PageDocument doc = r.generate();
    const QString label = ReportLayoutLabels::of(r.name()).commitment;
    QCOMPARE(r.labelCaption(label), caption);
    // Also looks at the generated page, so a caption set too late to be drawn would be noticed.
    QVERIFY(doc.pages.first().texts().contains(caption));
    m_run->close();
}

void TestReportRun::logoOncePerImageNeverAnError()
{
    auto &db = m_fx->db();
    // Kept as hex so the logo can be put back through SQL text at the end.
    const QString alfa = db.scalar("select encode(logotipo, 'hex') from karvo_fis.empresa where codigo_empresa = 1");
    const QString beta = db.scalar("select encode(logotipo, 'hex') from karvo_fis.empresa where codigo_empresa = 2");
    // Takes an SQL expression rather than a value, so that decoded bytes, converted text and NULL
    // go through the same update.
    const auto setLogo = [&](const QString &sql) {
        db.exec(QStringLiteral("update karvo_fis.empresa set logotipo = %1 where codigo_empresa = 1").arg(sql));
    };

    // The test uses a different layout for each case, because an image that has asked once doesn't
    // ask again within this run.
    Report &fom = m_run->layout("ppReport_FOM");
    fom.generate();
    const QImage first = fom.image("ppImage1");
    QVERIFY(!first.isNull());

    // Each image asks once in the life of the run: a changed logo is not seen again...
    setLogo(QStringLiteral("decode('%1', 'hex')").arg(beta));
    fom.generate();
    QCOMPARE(fom.image("ppImage1"), first);
    // ...but another layout's image asks for the first time.
    Report &ofm = m_run->layout("ppReport_OFM");
    ofm.generate();
    QVERIFY(!ofm.image("ppImage2").isNull());
    // Proves that the second layout read the changed logo instead of sharing the picture of the
    // first.
    QVERIFY(ofm.image("ppImage2") != first);

    // A logo that is no picture leaves the image empty, quietly, for good.
    setLogo(QStringLiteral("convert_to('não é uma imagem', 'UTF8')"));
    Report &of = m_run->layout("ppReport_OF");
    of.generate();
    QVERIFY(of.image("ppImage3").isNull());
    setLogo(QStringLiteral("decode('%1', 'hex')").arg(alfa));
    // The good logo is back, but the failed attempt counted as this image's one request, so it
    // stays empty.
    of.generate();
    QVERIFY(of.image("ppImage3").isNull());

    // A company without a logo must give the same empty image as an unreadable one, and no error.
    setLogo(QStringLiteral("NULL"));
    Report &o = m_run->layout("ppReport_O");
    o.generate();
    QVERIFY(o.image("ppImage5").isNull());
    // Leaves company 1 with its own logo again, since the database is shared with the tests that
    // follow.
    setLogo(QStringLiteral("decode('%1', 'hex')").arg(alfa));
}

// --- end to end ----------------------------------------------------------------------

void TestReportRun::endToEndPdf_data()
{
    QTest::addColumn<int>("summary");
    QTest::addColumn<bool>("details");
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("materials");
    QTest::addColumn<QString>("layout");
    QTest::newRow("F") << 0 << false << false << false << "ppReport_F";
    QTest::newRow("FO") << 0 << false << true << false << "ppReport_FO";
    QTest::newRow("FM") << 0 << false << false << true << "ppReport_FM";
    QTest::newRow("FOM") << 0 << false << true << true << "ppReport_FOM";
    QTest::newRow("FAnalitico") << 0 << true << true << true << "ppReport_FAnalitico";
    QTest::newRow("O") << 1 << false << false << false << "ppReport_O";
    QTest::newRow("OF") << 1 << false << true << false << "ppReport_OF";
    QTest::newRow("OM") << 1 << false << false << true << "ppReport_OM";
    QTest::newRow("OFM") << 1 << false << true << true << "ppReport_OFM";
    QTest::newRow("OAnalitico") << 1 << true << true << true << "ppReport_OAnalitico";
}

void TestReportRun::endToEndPdf()
{
    QFETCH(int, summary);
    QFETCH(bool, details);
    QFETCH(bool, second);
    QFETCH(bool, materials);
    QFETCH(QString, layout);

    setOptions(summary, details, second, materials);
    m_companies->locate(1);
    m_filter.company = 1;
    m_filter.directMaterials = true;
    m_filter.directServices = true;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    // Filled by the printer callback below and compared with the PDF once the run has closed its
    // statements.
    double quantity = 0, value = 0;
    int rows = 0;
    QString printed;
    // Called by execute() while the chosen statement is still open, the one moment at which its
    // rows can be summed. A failing QVERIFY in here leaves only the callback; the test goes on to
    // its later checks.
    const ReportRun::Outputs outputs{[&](Report &r) {
                                         printed = r.name();
                                         QVERIFY(r.allowPrintToFile());
                                         Query &q = chosenQuery();
                                         rows = q.rowCount();
                                         for (int row = 0; row < rows; ++row) {
                                             quantity += q.fieldAt(row, q.fieldIndex("QUANTIDADE")).asDouble();
                                             value += q.fieldAt(row, q.fieldIndex("VALOR")).asDouble();
                                         }
                                         QPrinter printer(QPrinter::HighResolution);
                                         // PDF output to a file needs no installed printer.
                                         printer.setOutputFormat(QPrinter::PdfFormat);
                                         printer.setOutputFileName(path);
                                         ReportOutput::printTo(r, printer);
                                     },
                                     [](Report &) { QFAIL("printing must not preview"); }};
    m_run->execute(ReportRun::Destination::Printer, outputs);
    QCOMPARE(printed, layout);
    // With a single row the grand total would equal that row and prove little about the adding up.
    QVERIFY(rows > 1);
    // execute() closes after itself, unlike prepare(), where the other tests call close().
    QVERIFY(!m_run->Q_Relatorio().isOpen() && !m_run->Q_RelatorioObjetoCusto().isOpen());

    const QString text = consumo::test::ModelProbe::pdfText(path);
    const QString title = details ? QStringLiteral("Consumo por Objeto de Custo - Analítico")
                                  : QStringLiteral("Consumo por Objeto de Custo");
    QVERIFY2(text.contains(title), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("( 01) Alfa Ltda")), qPrintable(text));
    // The text read back from a PDF may have different spacing between its pieces, hence the \s+
    // around the "a".
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("01/03/2026\\s+a\\s+31/03/2026"))), qPrintable(text));
    const QString warehouse = layout == QLatin1String("ppReport_OF") ? "(0) <Todos>" : "(0) -<Todos>";
    for (const QString &expected : {QStringLiteral("Família:"), QStringLiteral("(0) - <Todos>"), warehouse,
                                    QStringLiteral("Custo médio"), QStringLiteral("Estoque/Aplicação Direta"),
                                    QStringLiteral("Usuário: ") + m_fx->db().scalar("select session_user")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in\n") + text));
    // The grand totals are the sums of the statement's rows.
    QString totals;
    // Each match replaces the one before, so the last line with the word Total remains, which is
    // the grand total. The word boundaries keep longer words that contain "Total" from matching.
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(QRegularExpression(QStringLiteral("\\bTotal\\b"))))
            totals = line;
    QVERIFY2(totals.contains(amount(quantity)) && totals.contains(amount(value)),
             qPrintable(totals + " / " + amount(quantity) + " / " + amount(value)));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after the
// definition for the program to link.
QTEST_MAIN(TestReportRun)
#include "tst_reportrun.moc"
