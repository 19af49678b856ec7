// CSV for a spreadsheet in Brazilian Portuguese: the bytes of each kind of
// value, the whole file, and what happens to the target when writing fails.
#include "ExportFixture.h"

#include "engine/MemoryRowSource.h"
#include "export/CsvWriter.h"
#include "export/ExportError.h"
#include "export/RowSourceRows.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>
#include <limits>

using namespace consumo;

// Lets Kind be a column type in values_data(). The macro has to stand at global scope, hence the
// full name.
Q_DECLARE_METATYPE(consumo::ExportColumn::Kind)

namespace {

using Kind = ExportColumn::Kind;

// The UTF-8 byte-order mark, which tells a spreadsheet how to read accented letters. Each expected
// file starts with it.
const QByteArray kBom("\xEF\xBB\xBF");

// Leaves the decimal limits at their defaults. A test about rounding sets them on the returned
// column.
ExportColumn column(const QString &field, const QString &header, Kind kind = Kind::Plain)
{
    ExportColumn c;
    c.field = field;
    c.header = header;
    c.kind = kind;
    return c;
}

// Writes through the QIODevice form of write() into memory, so tests can compare exact bytes. The
// tests on failures and progress use the form that takes a path.
QByteArray csvOf(const QList<ExportColumn> &columns, const MemoryRowSource &source)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    RowSourceRows rows(source);
    CsvWriter(columns).write(rows, out);
    return out.data();
}

} // namespace

class TestCsvWriter : public QObject {
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void roundedAsTheReportPrints_data();
    void roundedAsTheReportPrints();
    void wholeFile();
    void readsBackAsWritten();
    void columnsFollowTheirOwnOrder();
    void missingColumnIsRefused();
    void failedRowsLeaveTheFileAsItWas();
    void unwritableTarget_data();
    void unwritableTarget();
    void progressCountsRows();
};

// Each row describes one cell. The expected bytes include quoting but not the mark, the header or
// the line end, which values() adds around them.
void TestCsvWriter::values_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("field");

    // Day and month differ, so a swapped order would show: 01/03/2024 against 03/01/2024.
    const QDate day(2024, 3, 1);
    QTest::newRow("text") << Kind::Plain << QVariant("PARAFUSO M6") << QByteArray("PARAFUSO M6");
    QTest::newRow("accented text") << Kind::Plain << QVariant("Aplicação Direta – Manutenção")
                                   << QByteArray("Aplicação Direta – Manutenção");
    // A separator, a quote, a line feed or a carriage return puts the field in quotes. Commas and
    // outer blanks do not, as a row further down shows.
    QTest::newRow("semicolon") << Kind::Plain << QVariant("a;b") << QByteArray("\"a;b\"");
    QTest::newRow("quotes") << Kind::Plain << QVariant("diz \"oi\"") << QByteArray("\"diz \"\"oi\"\"\"");
    // Four quotes: one opens, two stand for the quote itself, one closes.
    QTest::newRow("a quote alone") << Kind::Plain << QVariant("\"") << QByteArray("\"\"\"\"");
    QTest::newRow("line feed") << Kind::Plain << QVariant("linha 1\nlinha 2") << QByteArray("\"linha 1\nlinha 2\"");
    QTest::newRow("carriage return") << Kind::Plain << QVariant("a\rb") << QByteArray("\"a\rb\"");
    QTest::newRow("CRLF and all") << Kind::Plain << QVariant("\"x\";\r\ny") << QByteArray("\"\"\"x\"\";\r\ny\"");
    QTest::newRow("comma and blanks stay bare") << Kind::Plain << QVariant(" 1,5 m ") << QByteArray(" 1,5 m ");
    QTest::newRow("empty text") << Kind::Plain << QVariant(QString("")) << QByteArray("");
    // Null and empty text both give an empty field, so the file does not tell them apart.
    QTest::newRow("null") << Kind::Plain << QVariant() << QByteArray("");
    QTest::newRow("null number") << Kind::Number << QVariant(QMetaType(QMetaType::Double)) << QByteArray("");

    // The decimal sign is a comma and thousands are not grouped.
    QTest::newRow("number") << Kind::Number << QVariant(1234.5) << QByteArray("1234,5");
    QTest::newRow("negative number") << Kind::Number << QVariant(-1234.56) << QByteArray("-1234,56");
    QTest::newRow("negative zero") << Kind::Number << QVariant(-0.0) << QByteArray("0");
    // A double is written as a number in a plain column too. The type of the value decides here,
    // not the kind of the column.
    QTest::newRow("whole number") << Kind::Plain << QVariant(10.0) << QByteArray("10");
    QTest::newRow("small number") << Kind::Number << QVariant(0.001) << QByteArray("0,001");
    QTest::newRow("tiny number, no exponent") << Kind::Number << QVariant(1e-7) << QByteArray("0,0000001");
    QTest::newRow("huge number, no exponent") << Kind::Number << QVariant(1e20) << QByteArray("100000000000000000000");
    // Sixteen digits are enough to read back the same double. With no decimal limits set, nothing
    // is rounded away.
    QTest::newRow("every digit kept") << Kind::Number << QVariant(1.0 / 3) << QByteArray("0,3333333333333333");
    QTest::newRow("integer") << Kind::Plain << QVariant(-5) << QByteArray("-5");
    // This is 2^53 + 1, which a double cannot hold: passing through one would give
    // 9007199254740992.
    QTest::newRow("64-bit integer") << Kind::Plain << QVariant(Q_INT64_C(9007199254740993))
                                    << QByteArray("9007199254740993");
    // Text that is a number only has its point replaced, so the trailing zeros survive. The
    // exponent form in the next row is the exception and is written out.
    QTest::newRow("numeric text keeps its digits") << Kind::Number << QVariant("-1234.5600") << QByteArray("-1234,5600");
    QTest::newRow("number text in exponent form") << Kind::Number << QVariant("1e3") << QByteArray("1000");
    QTest::newRow("numeric text in a plain column stays text") << Kind::Plain << QVariant("1234.50")
                                                               << QByteArray("1234.50");
    // Text that is no number is handled as in a plain column, quoting included.
    QTest::newRow("text in a number column") << Kind::Number << QVariant("abc;d") << QByteArray("\"abc;d\"");
    QTest::newRow("not a number") << Kind::Number << QVariant(std::numeric_limits<double>::quiet_NaN())
                                  << QByteArray("NaN");
    // Starts with a minus and is no number a spreadsheet knows, so it takes the apostrophe that
    // marks text. NaN starts with a letter and needs none.
    QTest::newRow("minus infinity") << Kind::Number << QVariant(-std::numeric_limits<double>::infinity())
                                    << QByteArray("'-Infinity");

    // Texts a spreadsheet would run as formulas are read as texts.
    QTest::newRow("formula") << Kind::Plain << QVariant("=1+1") << QByteArray("'=1+1");
    QTest::newRow("formula after a plus") << Kind::Plain << QVariant("+1+1") << QByteArray("'+1+1");
    QTest::newRow("command after a minus") << Kind::Plain << QVariant("-2+3+cmd|' /C calc'!A0")
                                           << QByteArray("'-2+3+cmd|' /C calc'!A0");
    QTest::newRow("function after an at") << Kind::Plain << QVariant("@SUM(A1)") << QByteArray("'@SUM(A1)");
    // The apostrophe is put in front first and the quoting goes around the result, so it ends up
    // inside the quotes.
    QTest::newRow("hyperlink, quoted") << Kind::Plain << QVariant("=HYPERLINK(\"http://x\";\"a\")")
                                       << QByteArray("\"'=HYPERLINK(\"\"http://x\"\";\"\"a\"\")\"");
    QTest::newRow("leading tab") << Kind::Plain << QVariant("\t=1") << QByteArray("'\t=1");
    // A carriage return calls for both the apostrophe and the quotes, while the tab above needs
    // the apostrophe alone.
    QTest::newRow("leading carriage return") << Kind::Plain << QVariant("\r=1") << QByteArray("\"'\r=1\"");
    // The mark is skipped when looking for the first character but is still written, after the
    // apostrophe.
    QTest::newRow("formula behind a byte-order mark") << Kind::Plain << QVariant(QChar(0xFEFF) + QStringLiteral("=2+2"))
                                                      << QByteArray("'\xEF\xBB\xBF=2+2");
    QTest::newRow("byte-order mark kept") << Kind::Plain << QVariant(QChar(0xFEFF) + QStringLiteral("abc"))
                                          << QByteArray("\xEF\xBB\xBF" "abc");
    QTest::newRow("formula in a number column") << Kind::Number << QVariant("=1+1") << QByteArray("'=1+1");
    // Starts with a minus as well, but the whole text reads as a number, so it stays bare, unlike
    // -2+3 above.
    QTest::newRow("negative number text in a plain column") << Kind::Plain << QVariant("-12,5") << QByteArray("-12,5");
    QTest::newRow("equals inside") << Kind::Plain << QVariant("a=1") << QByteArray("a=1");

    QTest::newRow("date") << Kind::Date << QVariant(day) << QByteArray("01/03/2024");
    QTest::newRow("date in a plain column") << Kind::Plain << QVariant(day) << QByteArray("01/03/2024");
    // The year is padded to four digits.
    QTest::newRow("old date") << Kind::Date << QVariant(QDate(800, 1, 2)) << QByteArray("02/01/0800");
    QTest::newRow("invalid date") << Kind::Date << QVariant(QDate()) << QByteArray("");
    // ISO text becomes a date only when the column says so. The next row keeps it as it came.
    QTest::newRow("ISO text in a date column") << Kind::Date << QVariant("2024-03-01") << QByteArray("01/03/2024");
    QTest::newRow("ISO text in a plain column") << Kind::Plain << QVariant("2024-03-01") << QByteArray("2024-03-01");
    QTest::newRow("timestamp") << Kind::Plain << QVariant(QDateTime(day, QTime(10, 20, 30)))
                               << QByteArray("01/03/2024 10:20:30");
    // In a plain column the time is written even at midnight. A date column drops it at midnight
    // and keeps any other time, as the next two rows show.
    QTest::newRow("timestamp at midnight") << Kind::Plain << QVariant(QDateTime(day, QTime(0, 0)))
                                           << QByteArray("01/03/2024 00:00:00");
    QTest::newRow("midnight in a date column") << Kind::Date << QVariant(QDateTime(day, QTime(0, 0)))
                                               << QByteArray("01/03/2024");
    QTest::newRow("time of day in a date column") << Kind::Date << QVariant(QDateTime(day, QTime(8, 5)))
                                                  << QByteArray("01/03/2024 08:05:00");
    // A midnight the users' zone skips (start of daylight saving time in 2018):
    // written as delivered, never moved through a zone.
    QTest::newRow("timestamp in UTC") << Kind::Plain
                                      << QVariant(QDateTime(QDate(2018, 11, 4), QTime(0, 30), QTimeZone::utc()))
                                      << QByteArray("04/11/2018 00:30:00");
}

void TestCsvWriter::values()
{
    QFETCH(Kind, kind);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, field);

    MemoryRowSource source({"V"});
    source.addRow({value});
    // The expected file is the mark, the header line and one record, with CRLF after the last
    // record too.
    QCOMPARE(csvOf({column("V", "Valor", kind)}, source), kBom + "Valor\r\n" + field + "\r\n");
}

// A number column holds the digits the report prints: a unit value with three
// decimals, amounts with two, rounded as the report rounds.
void TestCsvWriter::roundedAsTheReportPrints_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("minDecimals");
    QTest::addColumn<int>("maxDecimals");
    QTest::addColumn<QByteArray>("field");

    // With both limits at 3, 2.495114 ends as 2,495, and 2.4956 in the next row goes up to 2,496.
    QTest::newRow("unit value") << QVariant(2.495114006514658) << 3 << 3 << QByteArray("2,495");
    QTest::newRow("unit value up") << QVariant(2.4956) << 3 << 3 << QByteArray("2,496");
    QTest::newRow("amount") << QVariant(-1221.5249) << 2 << 2 << QByteArray("-1221,52");
    // The double nearest to 24.555 lies slightly below it, so two decimals give 24,55 and not
    // 24,56.
    QTest::newRow("binary below the half") << QVariant(24.555) << 2 << 2 << QByteArray("24,55");
    QTest::newRow("zeros kept") << QVariant(1000.0) << 2 << 2 << QByteArray("1000,00");
    // The sign is judged after rounding: -0.001 becomes 0,00 without a minus.
    QTest::newRow("rounds to zero, no minus") << QVariant(-0.001) << 2 << 2 << QByteArray("0,00");
    // Decimals between the minimum and the maximum appear only when needed: 1,50 loses its zero,
    // but one decimal always stays.
    QTest::newRow("optional decimal dropped") << QVariant(1.5) << 1 << 2 << QByteArray("1,5");
    QTest::newRow("no decimals") << QVariant(2.5001) << 0 << 0 << QByteArray("3");
    QTest::newRow("huge") << QVariant(1e20) << 2 << 2 << QByteArray("100000000000000000000,00");
    // Unlike the same text in values_data(), this column has limits, so the digits are rounded to
    // two.
    QTest::newRow("numeric text") << QVariant("-1234.5600") << 2 << 2 << QByteArray("-1234,56");
    // An integer value ignores the limits, while the double 1000.0 above gets its two zeros.
    QTest::newRow("whole number as it is") << QVariant(Q_INT64_C(7)) << 2 << 2 << QByteArray("7");
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 2 << 2 << QByteArray("NaN");
}

void TestCsvWriter::roundedAsTheReportPrints()
{
    QFETCH(QVariant, value);
    QFETCH(int, minDecimals);
    QFETCH(int, maxDecimals);
    QFETCH(QByteArray, field);
    MemoryRowSource source({"V"});
    source.addRow({value});
    ExportColumn c = column("V", "Vlr. Unitário", Kind::Number);
    c.minDecimals = minDecimals;
    c.maxDecimals = maxDecimals;
    QCOMPARE(csvOf({c}, source), kBom + "Vlr. Unitário\r\n" + field + "\r\n");
}

void TestCsvWriter::wholeFile()
{
    MemoryRowSource source({"DESC_MATERIAL", "QUANTIDADE", "P_DATA_INICIAL"});
    source.addRow({"PORCA \"M6\"", -2.5, QDate(2024, 3, 1)});
    // A null in the first column leaves the record starting with a semicolon, so the other fields
    // keep their places.
    source.addRow({QVariant(), 1000.0, QDate(2024, 12, 31)});
    const QList<ExportColumn> columns{column("DESC_MATERIAL", "Material; descrição"),
                                      column("QUANTIDADE", "Quantidade", Kind::Number),
                                      column("P_DATA_INICIAL", "P_DATA_INICIAL", Kind::Date)};
    QCOMPARE(csvOf(columns, source), kBom
                                         + "\"Material; descrição\";Quantidade;P_DATA_INICIAL\r\n"
                                           "\"PORCA \"\"M6\"\"\";-2,5;01/03/2024\r\n"
                                           ";1000;31/12/2024\r\n");

    // Without rows the file still has its mark and header.
    MemoryRowSource empty({"DESC_MATERIAL"});
    QCOMPARE(csvOf({column("DESC_MATERIAL", "Material")}, empty), kBom + "Material\r\n");
}

// Texts a file carries across many buffer fills come back field for field.
void TestCsvWriter::readsBackAsWritten()
{
    // Each text needs care: separators, quotes, line breaks, accents and emptiness. The long one
    // takes 10000 bytes in UTF-8, so two-byte letters meet buffer limits at many points.
    const QStringList texts{"a;b", "\"", "x\r\ny", "ção", QString(5000, u'é'), "", "fim\n"};
    MemoryRowSource source({"T", "N"});
    for (int i = 0; i < 20000; ++i)
        source.addRow({texts.at(i % texts.size()), double(i) / 4});
    // The three bytes of the mark are dropped, or they would stick to the first header.
    const QList<QStringList> back = test::parseCsv(csvOf({column("T", "T"), column("N", "N")}, source).mid(3), ';');
    // The header plus 20000 rows. Line breaks inside quotes must not add records.
    QCOMPARE(back.size(), 20001);
    for (int i = 0; i < 20000; ++i) {
        // Quarters are exact in binary, and the greatest value, 4999.75, just fits the six
        // significant digits of QString::number. Values from 10000 up would lose digits here.
        const QStringList expected{texts.at(i % texts.size()), QString::number(double(i) / 4).replace(u'.', u',')};
        if (back.at(i + 1) != expected)
            QFAIL(qPrintable(QStringLiteral("row %1: %2").arg(i).arg(back.at(i + 1).join(u'|'))));
    }
}

void TestCsvWriter::columnsFollowTheirOwnOrder()
{
    MemoryRowSource source({"A", "B", "C"});
    source.addRow({"1", "2", "3"});
    // The column list sets the order and may leave fields out, as B is here. Names match
    // regardless of case: "c" finds "C".
    QCOMPARE(csvOf({column("c", "C"), column("a", "A")}, source), kBom + "C;A\r\n3;1\r\n");
}

void TestCsvWriter::missingColumnIsRefused()
{
    MemoryRowSource source({"A"});
    source.addRow({"1"});
    // A column the source lacks raises an error rather than giving an empty column.
    QVERIFY_THROWS_EXCEPTION(ExportError, csvOf({column("VALOR", "Valor")}, source));
}

void TestCsvWriter::failedRowsLeaveTheFileAsItWas()
{
    test::verifyFailureKeepsTarget(
        [](ExportRows &rows, const QString &path) { CsvWriter({column("A", "A")}).write(rows, path); }, {"A"},
        "consumo.csv");
}

void TestCsvWriter::unwritableTarget_data()
{
    QTest::addColumn<QString>("relativePath");
    // The folder "falta" is never created, while verifyUnwritableTarget makes "pasta" itself.
    // These paths depend on that name.
    QTest::newRow("missing folder") << "falta/consumo.csv";
    QTest::newRow("a folder") << "pasta";
}

void TestCsvWriter::unwritableTarget()
{
    QFETCH(QString, relativePath);
    test::verifyUnwritableTarget(
        [](ExportRows &rows, const QString &path) { CsvWriter({column("A", "A")}).write(rows, path); }, {"A"},
        relativePath);
}

void TestCsvWriter::progressCountsRows()
{
    QTemporaryDir dir;
    MemoryRowSource source({"A"});
    for (int i = 0; i < 10000; ++i)
        source.addRow({i});
    RowSourceRows rows(source);
    CsvWriter writer({column("A", "A")});
    QList<qint64> told;
    writer.setProgressHandler([&told](qint64 n) { told << n; });
    QCOMPARE(writer.write(rows, dir.filePath("a.csv")), qint64(10000));
    // The handler is told after every 4096 rows and once more with the total at the end, which
    // write() also returns.
    QCOMPARE(told, (QList<qint64>{4096, 8192, 10000}));
}

// Nothing here opens a window, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
