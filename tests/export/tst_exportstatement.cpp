// A report statement's result from the real server, exported: values typed as
// the server sends them, the CSV and XLSX read back with the statement's rows
// and totals, and the rows read forward as the whole result gives them.
#include "ExportFixture.h"
#include "support/TestDatabase.h"

#include "data/Database.h"
#include "data/ForwardQuery.h"
#include "data/Query.h"
#include "engine/Report.h"
#include "export/CsvWriter.h"
#include "export/LayoutColumns.h"
#include "reports/ReportLayoutLabels.h"
#include "export/QueryRows.h"
#include "export/XlsxWriter.h"
#include "reports/sql/ReportStatements.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace consumo;
using consumo::test::TestDatabase;

namespace {

// Everything of March 2026 kept apart: dates as dates, the value basis as an
// integer, the descendants switch as text, no list given as a parameter, codes
// 0 and switches 1 as numbers.
void bindWholeMonth(Statement &q)
{
    // LISTA_OBJ_CUSTO is in the map with a null value on purpose: value() finds the key and hands
    // back the null, where a missing key would fall through to the 1.0 below.
    const QVariantMap fixed{{"DATA_INICIAL", QDate(2026, 3, 1)}, {"DATA_FINAL", QDate(2026, 3, 31)},
                            {"VALOR", qint64(0)}, {"INCLUIR_FILHOS", "N"}, {"LISTA_OBJ_CUSTO", QVariant()}};
    // Names outside the map go by prefix: one starting with CODIGO_ gets 0.0, the rest 1.0. A
    // parameter added to a statement is therefore bound without an error, as a number, unless it
    // is given an entry above.
    for (const QString &name : q.paramNames())
        q.paramByName(name).setValue(fixed.value(name, name.startsWith("CODIGO_") ? 0.0 : 1.0));
}

} // namespace

class TestExportStatement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void serverTypes();
    void statementRowsAndTotals();
    void forwardRowsAsWholeRows();

private:
    // Declared before m_database so that default destruction also runs in the order
    // cleanupTestCase() uses, the attached object first.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Database> m_database;
};

void TestExportStatement::initTestCase()
{
    // The fixture is loaded before the connection is attached, so the tests find its tables
    // filled.
    m_db = std::make_unique<TestDatabase>(QStringLiteral("exportstatement"));
    m_db->execFile(QStringLiteral("tests/reports_sql/fixture.sql"));
    m_database = std::make_unique<Database>(QStringLiteral("Data_Base"));
    m_database->attach(m_db->conn());
}

void TestExportStatement::cleanupTestCase()
{
    // m_database is attached to the connection m_db owns, so it has to go first.
    m_database.reset();
    m_db.reset();
}

void TestExportStatement::serverTypes()
{
    Query q;
    // The casts fix the server type of each column, and the values pick the edge cases: a text
    // holding the separator, a numeric with a trailing zero, a typed null, a text beyond ASCII.
    q.setSql("SELECT 'a;b'::text AS \"T\", -1234.50::numeric AS \"N\", 42::int4 AS \"I\", DATE '2026-03-01' AS \"D\", "
             "TIMESTAMP '2026-03-01 10:20:30' AS \"TS\", NULL::numeric AS \"Z\", 'Ação'::varchar AS \"V\"");
    q.open();
    QueryRows rows(q);
    QList<ExportColumn> columns;
    // Plain columns with no format from a layout, so the text written follows from the type of the
    // value alone.
    for (const QString &name : rows.fieldNames())
        columns.append(ExportColumn{name, name, ExportColumn::Kind::Plain, {}, {}});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QCOMPARE(CsvWriter(columns).write(rows, out), qint64(1));
    // The numeric -1234.50 comes out as -1234,5, the null as nothing between two semicolons, and
    // quotes stand around the text with a semicolon. The first header has to begin with a letter
    // that is no hex digit: after \xBF a letter from A to F would be read as part of the escape.
    QCOMPARE(out.data(), QByteArray("\xEF\xBB\xBFT;N;I;D;TS;Z;V\r\n"
                                    "\"a;b\";-1234,5;42;01/03/2026;01/03/2026 10:20:30;;Ação\r\n"));
}

// The statement read forward, with the text and values of the whole one,
// exports the same rows in the same order, and frees the connection at the end.
void TestExportStatement::forwardRowsAsWholeRows()
{
    Query whole;
    whole.setSql(reportStatement("Q_RelatorioDetalhe"));
    bindWholeMonth(whole);
    whole.open();
    // Guards the comparisons below, which two empty exports would also pass.
    QVERIFY(whole.rowCount() > 3);
    ForwardQuery forward;
    // Comes after bindWholeMonth(), since the forward query gets no binding of its own here.
    forward.setStatement(whole);
    forward.open();

    QueryRows wholeRows(whole);
    ForwardQueryRows forwardRows(forward);
    QCOMPARE(forwardRows.fieldNames(), wholeRows.fieldNames());
    QCOMPARE(wholeRows.size(), qint64(whole.rowCount()));
    // -1 stands for a count not known beforehand: the rows are still to be read.
    QCOMPARE(forwardRows.size(), qint64(-1));
    QList<ExportColumn> columns;
    for (const QString &name : wholeRows.fieldNames())
        columns.append(ExportColumn{name, name, ExportColumn::Kind::Plain, {}, {}});
    QBuffer wholeOut;
    QBuffer forwardOut;
    wholeOut.open(QIODevice::WriteOnly);
    forwardOut.open(QIODevice::WriteOnly);
    QCOMPARE(CsvWriter(columns).write(wholeRows, wholeOut), qint64(whole.rowCount()));
    // With size() at -1, the count returned has to come from the rows actually written.
    QCOMPARE(CsvWriter(columns).write(forwardRows, forwardOut), qint64(whole.rowCount()));
    QCOMPARE(forwardOut.data(), wholeOut.data());
    QVERIFY(forward.eof());

    // The forward query is still in scope and was not closed by hand, so this one succeeds only if
    // reading to the end was enough.
    Query after;
    after.setSql("select 9");
    after.open();
    QCOMPARE(after.field(0).asInteger(), qint64(9));
}

void TestExportStatement::statementRowsAndTotals()
{
    const QString statement = reportStatement("Q_RelatorioDetalhe");
    Query q;
    q.setSql(statement);
    bindWholeMonth(q);
    q.open();
    QVERIFY(q.rowCount() > 3);

    Query totals;
    // The server sums the very statement under test. The line break after it keeps a closing line
    // comment in the statement from swallowing the parenthesis.
    totals.setSql("SELECT SUM(S.\"QUANTIDADE\"), SUM(S.\"VALOR\") FROM (\n" + statement + "\n) S");
    // The same values as for q, or the totals would cover other rows.
    bindWholeMonth(totals);
    totals.open();

    Report report = Report::fromFile(":/layouts/ppReport_FAnalitico.json");
    // Set before describe(), which takes the headers from the captions the report holds at that
    // moment.
    report.setLabelCaption("ppLabel156", "Código Empenho");
    QueryRows rows(q);
    const QList<ExportColumn> columns =
        LayoutColumns::describe(report, rows.fieldNames(), ReportLayoutLabels::exportHeaders());

    QTemporaryDir dir;
    const QString csvPath = dir.filePath("consumo.csv");
    const QString xlsxPath = dir.filePath("consumo.xlsx");
    QCOMPARE(CsvWriter(columns).write(rows, csvPath), qint64(q.rowCount()));
    // A second reader over the same result, so the XLSX starts at the first row whatever position
    // the CSV left behind.
    QueryRows again(q);
    QCOMPARE(XlsxWriter(columns).write(again, xlsxPath), qint64(q.rowCount()));

    QFile csvFile(csvPath);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const QByteArray csv = csvFile.readAll();
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    // Skips the three bytes of the byte order mark, which would otherwise stick to the first
    // header.
    const QList<QStringList> fromCsv = test::parseCsv(csv.mid(3), ';');
    const QList<QStringList> fromXlsx = test::readXlsxSheet(xlsxPath, XlsxWriter::rowsSheetName(), "%d/%m/%Y");

    QStringList headers;
    for (const ExportColumn &c : columns)
        headers << c.header;
    QVERIFY(headers.contains("Código Empenho"));
    QCOMPARE(fromCsv.value(0), headers);
    QCOMPARE(fromXlsx.value(0), headers);
    // One line more than the rows, for the headers. These two checks also keep the at(r + 1) calls
    // below in range.
    QCOMPARE(fromCsv.size(), q.rowCount() + 1);
    QCOMPARE(fromXlsx.size(), q.rowCount() + 1);

    // The columns the layout prints, in its order; the CSV with the decimals
    // the report prints, the XLSX with every digit behind its format.
    QList<int> fields;
    int quantity = -1;
    int value = -1;
    for (const ExportColumn &c : columns) {
        // The size before the append is the index this column is about to get: with three fields
        // already listed, it is 3.
        if (c.field == "QUANTIDADE")
            quantity = int(fields.size());
        if (c.field == "VALOR")
            value = int(fields.size());
        fields << q.fieldIndex(c.field);
    }
    QVERIFY(quantity >= 0 && value >= 0);
    double csvSums[2] = {0, 0};
    double printedSums[2] = {0, 0};
    double xlsxSums[2] = {0, 0};
    for (int r = 0; r < q.rowCount(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant expected = q.value(r, fields.at(c));
            const QString where = QStringLiteral("row %1, %2").arg(r).arg(columns.at(c).field);
            QVERIFY2(test::sameValue(expected, fromCsv.at(r + 1).value(c), true, columns.at(c).maxDecimals),
                     qPrintable(where + ": " + fromCsv.at(r + 1).value(c)));
            QVERIFY2(test::sameValue(expected, fromXlsx.at(r + 1).value(c), false),
                     qPrintable(where + ": " + fromXlsx.at(r + 1).value(c)));
        }
        csvSums[0] += QString(fromCsv.at(r + 1).at(quantity)).replace(u',', u'.').toDouble();
        csvSums[1] += QString(fromCsv.at(r + 1).at(value)).replace(u',', u'.').toDouble();
        // Rounded row by row, as the CSV is, because rounding first changes the sum: two rows of
        // 0.004 print as 0.00 and add up to 0, while the server has 0.008.
        printedSums[0] += QString::number(q.value(r, fields.at(quantity)).toDouble(), 'f', 2).toDouble();
        printedSums[1] += QString::number(q.value(r, fields.at(value)).toDouble(), 'f', 2).toDouble();
        xlsxSums[0] += fromXlsx.at(r + 1).at(quantity).toDouble();
        xlsxSums[1] += fromXlsx.at(r + 1).at(value).toDouble();
    }
    for (int i = 0; i < 2; ++i) {
        const double server = totals.value(0, i).toDouble();
        QVERIFY2(qAbs(csvSums[i] - printedSums[i]) < 1e-6, qPrintable(QString::number(csvSums[i], 'g', 17)));
        // Unrounded values are held against the server's own sum; the tolerance covers the error
        // of adding doubles.
        QVERIFY2(qAbs(xlsxSums[i] - server) < 1e-9, qPrintable(QString::number(xlsxSums[i], 'g', 17)));
    }
}

QTEST_GUILESS_MAIN(TestExportStatement)
#include "tst_exportstatement.moc"
