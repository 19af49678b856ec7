// XLSX through libxlsxwriter: rows read back with xlsx2csv, the sheet's header,
// pane, autofilter and formats read from its XML, the filter sheet, and what
// happens to the target when writing fails.
#include "ExportFixture.h"
#include "XlsxProbe.h"

#include "engine/MemoryRowSource.h"
#include "export/ExportError.h"
#include "export/RowSourceRows.h"
#include "export/XlsxWriter.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <clocale>
#include <limits>
#include <cstring>
#include <QTimeZone>
#include <QtTest>

using namespace consumo;
using consumo::test::XlsxProbe;

namespace {

using Kind = ExportColumn::Kind;

// The kind and format defaults let a text column be given by field and header alone; an empty
// cellFormat leaves the number format to the writer.
ExportColumn column(const QString &field, const QString &header, Kind kind = Kind::Plain, const QString &format = {})
{
    ExportColumn c;
    c.field = field;
    c.header = header;
    c.kind = kind;
    c.cellFormat = format;
    return c;
}

// The order is the order of the values in each addRow call below, and it matches kColumns, so the
// fields land in sheet columns A to F.
const QStringList kFields{"DESC_MATERIAL", "QUANTIDADE", "VALOR_UNITARIO_MEDIO", "CODIGO_MATERIAL", "P_DATA_INICIAL",
                          "MOMENTO"};

// Código and Momento are plain columns without a format, yet they receive numbers and date-times:
// sheetLayout expects "General" and "dd/mm/yyyy hh:mm:ss" there, taken from the value and not from
// the column.
const QList<ExportColumn> kColumns{
    column("DESC_MATERIAL", "Material"),
    column("QUANTIDADE", "Quantidade", Kind::Number, "#,##0.00"),
    column("VALOR_UNITARIO_MEDIO", "Valor Unitário", Kind::Number, "#,##0.000"),
    column("CODIGO_MATERIAL", "Código"),
    column("P_DATA_INICIAL", "P_DATA_INICIAL", Kind::Date, "dd/mm/yyyy"),
    column("MOMENTO", "Momento"),
};

// Returns the writer's count of data rows, which leaves out the header: three rows give 3 although
// the sheet has four.
qint64 writeXlsx(const MemoryRowSource &source, const QString &path, const QStringList &filter = {})
{
    RowSourceRows rows(source);
    XlsxWriter writer(kColumns);
    writer.setFilterLines(filter);
    return writer.write(rows, path);
}

// Rows that claim more than a sheet holds.
class HugeRows : public ExportRows {
public:
    // The row count alone must cause the refusal: next() yields no row, so a writer that ignored
    // size() would finish an empty sheet without an error.
    QStringList fieldNames() const override { return kFields; }
    bool next() override { return false; }
    QVariant value(int) const override { return {}; }
    // This is 2^20, the number of rows in an XLSX sheet. With the header on top the rows would
    // need 1048577, one more than fits.
    qint64 size() const override { return 1048576; }
};

} // namespace

class TestXlsxWriter : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and again before each of its data rows, so every run starts
    // with the same target path in the shared folder.
    void init() { QVERIFY(m_dir.isValid()); m_path = m_dir.filePath("consumo.xlsx"); }
    void cleanup();

    void readsBackTheRows();
    void sheetLayout();
    void textNeverBecomesAFormula_data();
    void textNeverBecomesAFormula();
    void filterSheet();
    void emptyResult();
    void overlongTextIsCut_data();
    void overlongTextIsCut();
    void tooManyRowsAreRefused();
    void failedRowsLeaveTheFileAsItWas();
    void unwritableTarget_data();
    void unwritableTarget();
    void sameBytesUnderEveryLocale();
    void codesKeepEveryDigit_data();
    void codesKeepEveryDigit();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The temporary folder lives as long as the test object. Without this a workbook from one run
// would still be there for the next, and tooManyRowsAreRefused could not expect an empty folder.
void TestXlsxWriter::cleanup()
{
    for (const QString &name : test::filesIn(m_dir.path()))
        QFile::remove(m_dir.filePath(name));
}

void TestXlsxWriter::readsBackTheRows()
{
    MemoryRowSource source(kFields);
    const QDate day(2024, 3, 1);
    // A midnight the users' zone skips (start of daylight saving time in 2018).
    const QDateTime skipped(QDate(2018, 11, 4), QTime(0, 30), QTimeZone::utc());
    // The plain case: every column gets a value of its natural type, and the code arrives as a
    // double.
    source.addRow({"PARAFUSO M6", 10.0, 2.555, 1.0, day, QDateTime(day, QTime(10, 20, 30))});
    // The text holds a separator, quotes and all three kinds of line break, which must survive
    // both the XML and the CSV read back. The unit price is text, "1234.5600", and must still
    // become the number 1234.56.
    source.addRow({"a;b \"c\"\r\nd\re", -2.5, "1234.5600", qint64(123456789), QDate(2024, 12, 31), skipped});
    // "_x0041_" is how XLSX escapes the letter A, so the literal text reads back as "A" unless its
    // underscore is escaped. The date comes as ISO text and must become a date; the null values
    // must leave empty cells.
    source.addRow({"Aplicação _x0041_ – fim", QVariant(), 0.001, QVariant(), "2024-02-29", QVariant()});
    QCOMPARE(writeXlsx(source, m_path), qint64(3));

    const QList<QStringList> rows = test::readXlsxSheet(m_path, XlsxWriter::rowsSheetName());
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), (QStringList{"Material", "Quantidade", "Valor Unitário", "Código", "P_DATA_INICIAL", "Momento"}));
    QCOMPARE(rows.at(1).at(0), QString("PARAFUSO M6"));
    QCOMPARE(rows.at(2).at(0), QString("a;b \"c\"\r\nd\re"));
    QCOMPARE(rows.at(3).at(0), QString("Aplicação _x0041_ – fim"));

    // Columns B to D of the three rows. The two zeros in the last row only fill the place of its
    // null values: those cells read back empty, are skipped in the loop and are compared with an
    // empty string after it.
    const QList<QList<double>> numbers{{10, 2.555, 1}, {-2.5, 1234.56, 123456789}, {0, 0.001, 0}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const QString text = rows.at(r + 1).at(c);
            if (text.isEmpty())
                continue;
            // Compared as numbers, since the text read back may carry the cell format's trailing
            // zeros; c starts at 1 for the sheet and c - 1 finds the same column in the table.
            QCOMPARE(text.toDouble(), numbers.at(r).at(c - 1));
        }
    }
    QCOMPARE(rows.at(3).at(1), QString());
    QCOMPARE(rows.at(3).at(3), QString());

    // The reader shows a time even for the column formatted dd/mm/yyyy, so plain dates come back
    // with midnight. The cell's own format is checked in sheetLayout.
    QCOMPARE(rows.at(1).at(4), QString("01/03/2024 00:00:00"));
    QCOMPARE(rows.at(2).at(4), QString("31/12/2024 00:00:00"));
    QCOMPARE(rows.at(3).at(4), QString("29/02/2024 00:00:00"));
    QCOMPARE(rows.at(1).at(5), QString("01/03/2024 10:20:30"));
    // The clock time must be written as it stands: a conversion to the local zone would move 00:30
    // to another hour or day.
    QCOMPARE(rows.at(2).at(5), QString("04/11/2018 00:30:00"));
    // value() instead of at(), because a row whose last cell is empty may come back with fewer
    // than six entries.
    QCOMPARE(rows.at(3).value(5), QString());
}

void TestXlsxWriter::sheetLayout()
{
    MemoryRowSource source(kFields);
    for (int i = 0; i < 3; ++i)
        source.addRow({"MATERIAL", 1.5, 2.0, 7.0, QDate(2024, 3, 1), QDateTime(QDate(2024, 3, 1), QTime(10, 0))});
    writeXlsx(source, m_path);

    const XlsxProbe probe(m_path);
    QCOMPARE(probe.sheetNames(), (QStringList{"Consumo", "Filtro"}));
    QCOMPARE(probe.frozenPane(1), QString("ySplit=1 topLeftCell=A2 state=frozen"));
    // Six columns give A to F, and the header plus three rows give 1 to 4. The range has to grow
    // with the rows.
    QCOMPARE(probe.autoFilter(1), QString("A1:F4"));
    // The first, a numeric and the last column: a header is text even where the cells below it are
    // numbers.
    for (const char *header : {"A1", "B1", "F1"}) {
        QVERIFY2(probe.cell(1, header).bold, header);
        QVERIFY2(probe.cell(1, header).type == "inlineStr", header);
    }
    QVERIFY(!probe.cell(1, "A2").bold);

    struct Expected { const char *ref; const char *format; };
    // B, C and E take the format of their column. D has none and stays General, while F has none
    // either but holds a date-time and gets a format showing both parts.
    for (const Expected &e : {Expected{"B2", "#,##0.00"}, Expected{"C4", "#,##0.000"}, Expected{"D2", "General"},
                              Expected{"E3", "dd/mm/yyyy"}, Expected{"F2", "dd/mm/yyyy hh:mm:ss"}}) {
        const XlsxProbe::Cell cell = probe.cell(1, e.ref);
        // A cell without a type attribute is numeric by default in the format, so a missing type
        // and "n" mean the same.
        QVERIFY2(cell.type.isEmpty() || cell.type == "n", e.ref); // a number, dates included
        QCOMPARE(cell.numberFormat, QString(e.format));
    }
    // 01/01/2024 is day 45292; January's 31 days and February's 29 add 60, which gives 45352. A
    // shift by one day or a stray time fraction would show here.
    QCOMPARE(probe.cell(1, "E2").value, QString("45352")); // 01/03/2024 as a spreadsheet counts days
}

void TestXlsxWriter::textNeverBecomesAFormula_data()
{
    // Each text starts with a character that a spreadsheet can take as the start of a formula when
    // it is typed or imported.
    QTest::addColumn<QString>("text");
    QTest::newRow("equals") << "=SOMA(1;2)";
    QTest::newRow("plus") << "+1+1";
    QTest::newRow("minus and a command") << "-2+3+cmd|' /C calc'!A0";
    QTest::newRow("at") << "@SUM(A1)";
    QTest::newRow("hyperlink") << "=HYPERLINK(\"http://x\";\"a\")";
    // A program that drops the mark on reading would find the equals sign first.
    QTest::newRow("behind a byte-order mark") << QChar(0xFEFF) + QStringLiteral("=2+2");
}

void TestXlsxWriter::textNeverBecomesAFormula()
{
    QFETCH(QString, text);
    MemoryRowSource source(kFields);
    // The row fills only the first two of the six fields. The second value goes to a number
    // column, where text that is no number must stay text.
    source.addRow({text, "=1+1"});
    // The same text also goes to the filter sheet, which is filled from the filter lines and not
    // from the rows.
    writeXlsx(source, m_path, {text});
    const XlsxProbe probe(m_path);
    // "inlineStr" marks text stored in the cell itself; the value must also equal the input, so
    // neutralising it with a leading apostrophe or space would fail.
    QCOMPARE(probe.cell(1, "A2").type, QString("inlineStr"));
    QCOMPARE(probe.cell(1, "A2").value, text);
    QCOMPARE(probe.cell(1, "B2").type, QString("inlineStr")); // not a number either
    QCOMPARE(probe.cell(2, "A1").type, QString("inlineStr"));
    QCOMPARE(probe.cell(2, "A1").value, text);
}

void TestXlsxWriter::filterSheet()
{
    MemoryRowSource source(kFields);
    const QStringList lines{"Consumo por Objeto de Custo", "Empresa: (1) KARVO; Matriz", "Período: 01/03/2024 a 31/03/2024",
                            "Objetos de Custo: 10 - \"Manutenção\""};
    writeXlsx(source, m_path, lines);
    QList<QStringList> back = test::readXlsxSheet(m_path, XlsxWriter::filterSheetName());
    QStringList texts;
    // Each filter line takes one row and only column A, even when it contains semicolons or
    // quotes. value(0) turns a row without cells into an empty text.
    for (const QStringList &row : back)
        texts << row.value(0);
    QCOMPARE(texts, lines);
}

void TestXlsxWriter::emptyResult()
{
    MemoryRowSource source(kFields);
    // No rows is not an error: the workbook is still written, with the header as its one row and
    // an autofilter that covers just that row.
    QCOMPARE(writeXlsx(source, m_path), qint64(0));
    QCOMPARE(test::readXlsxSheet(m_path, XlsxWriter::rowsSheetName()).size(), 1);
    QCOMPARE(XlsxProbe(m_path).autoFilter(1), QString("A1:F1"));
}

void TestXlsxWriter::overlongTextIsCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    // A cell holds at most 32767 characters, so this text must come through whole and the next
    // one, a single character longer, must be cut.
    QTest::newRow("at the limit") << QString(32767, u'x') << false;
    QTest::newRow("one over") << QString(32768, u'x') << true;
    // 18 characters of label and 10000 times 9 make 90018, far over the limit.
    QTest::newRow("a long cost-object line") << QStringLiteral("Objetos de Custo: ") + QString("1234567, ").repeated(10000)
                                             << true;
    // Characters beyond the basic plane take two UTF-16 units but count once.
    QTest::newRow("pairs under the limit") << QString::fromUtf8("\U0001F600").repeated(20000) << false;
    // 40000 characters in 80000 UTF-16 units. The row before has 40000 units, also more than
    // 32767, but only 20000 characters, and must not be cut.
    QTest::newRow("pairs over the limit") << QString::fromUtf8("\U0001F600").repeated(40000) << true;
    // Seven characters 5000 times make 35000, over the limit even before escaping; written with
    // the underscore escaped, each group takes 13.
    QTest::newRow("escapes over the limit") << QStringLiteral("_x0041_").repeated(5000) << true;
}

void TestXlsxWriter::overlongTextIsCut()
{
    QFETCH(QString, text);
    QFETCH(bool, cut);
    MemoryRowSource source(kFields);
    // A short row ahead of the long one shows that cutting touches only the cell concerned, and
    // puts the long text in A3.
    source.addRow({"curto"});
    source.addRow({text});
    // A row with a cut cell still counts as written.
    QCOMPARE(writeXlsx(source, m_path, {text}), qint64(2));
    const XlsxProbe probe(m_path);
    QCOMPARE(probe.cell(1, "A2").value, QString("curto"));
    // Rows and filter lines must be cut alike. The loop variable is a copy because the unescaping
    // below changes it.
    for (QString value : {probe.cell(1, "A3").value, probe.cell(2, "A1").value}) {
        // A literal "_x0041_" is stored as "_x005F_x0041_"; replacing the escaped underscore gives
        // the original text back, so it can be compared with the input.
        value.replace(QLatin1String("_x005F_"), QLatin1String("_")); // as a spreadsheet reads it
        if (!cut) {
            // The sizes go first: a difference then shows as two numbers and not as two very long
            // strings.
            QCOMPARE(value.size(), text.size());
            QCOMPARE(value, text);
            continue;
        }
        // The total counts UTF-16 units, as QString::size() does: 80000 for the row with 40000
        // pairs.
        const QString mark = QStringLiteral(" [… texto cortado: %1 caracteres no total]").arg(text.size());
        QVERIFY2(value.endsWith(mark), qPrintable(value.right(80)));
        const QString kept = value.chopped(mark.size());
        // What is left before the mark must be an unchanged beginning of the text. A cut through a
        // pair or an escape would leave something the input does not start with, or not in that
        // form.
        QVERIFY2(text.startsWith(kept), qPrintable(QString::number(value.size()) + " " + value.left(40)));
        // Guards against cutting far too much. The bound is only 15000 because escapes use up
        // room: where 7 characters are stored as 13, fewer of them fit.
        QVERIFY(kept.size() > 30000 / 2);
        // toUcs4 gives one entry per character, so a pair counts once. The mark is included and
        // has to fit within the limit too.
        QVERIFY(value.toUcs4().size() <= 32767);
    }
}

void TestXlsxWriter::tooManyRowsAreRefused()
{
    HugeRows rows;
    QVERIFY_THROWS_EXCEPTION(ExportError, XlsxWriter(kColumns).write(rows, m_path));
    // The refusal must come without any trace in the folder, neither the target nor a partly
    // written helper file.
    QCOMPARE(test::filesIn(m_dir.path()), QStringList{});
}

void TestXlsxWriter::failedRowsLeaveTheFileAsItWas()
{
    // The shared fixture supplies the failing rows and the path; the lambda only plugs this writer
    // in, and its ExportError or other exception has to pass through unchanged.
    test::verifyFailureKeepsTarget([](ExportRows &rows, const QString &path) { XlsxWriter(kColumns).write(rows, path); },
                                   kFields, "consumo.xlsx");
}

void TestXlsxWriter::unwritableTarget_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("missing folder") << "falta/consumo.xlsx";
    QTest::newRow("a folder") << "pasta";
}

void TestXlsxWriter::unwritableTarget()
{
    QFETCH(QString, relativePath);
    test::verifyUnwritableTarget([](ExportRows &rows, const QString &path) { XlsxWriter(kColumns).write(rows, path); },
                                 kFields, relativePath);
}

namespace {

// The XML parts of a workbook, by name; the document properties carry the
// time of writing and are left out.
QMap<QString, QByteArray> workbookParts(const QString &path)
{
    // A map sorts by name, so the keys() of two workbooks can be compared whatever order the
    // folder is walked in.
    QMap<QString, QByteArray> parts;
    QTemporaryDir unpacked;
    test::runTool("unzip", {"-q", path, "-d", unpacked.path()});
    // The Hidden filter is needed for "_rels/.rels", whose name starts with a dot; without it that
    // part would be left out of the comparison.
    QDirIterator it(unpacked.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Each call unpacks into a new temporary folder, so only relative names match between two
        // workbooks.
        const QString name = QDir(unpacked.path()).relativeFilePath(it.next());
        if (name != QLatin1String("docProps/core.xml"))
            parts.insert(name, test::fileBytes(it.filePath()));
    }
    return parts;
}

} // namespace

// The C library formats numbers by LC_NUMERIC, which a Brazilian process has
// set to a decimal comma: the workbook must not follow it, and the process's
// locale must stay the user's.
void TestXlsxWriter::sameBytesUnderEveryLocale()
{
    MemoryRowSource source(kFields);
    source.addRow({"PARAFUSO M6", 24.56, -1221.52, 7.0, QDate(2024, 3, 1), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30))});
    source.addRow({"Arruela com um nome bem comprido", 0.125, 2.495114006514658, 9.0, QDate(2024, 3, 31), QVariant()});
    // A null locale only asks for the current one. The text is copied at once, because the next
    // setlocale call may overwrite the returned buffer.
    const QString saved = QString::fromLatin1(std::setlocale(LC_ALL, nullptr));

    QVERIFY(std::setlocale(LC_ALL, "C.UTF-8"));
    writeXlsx(source, m_path, {"Período: 01/03/2024 a 31/03/2024"});
    // Read now, since the Brazilian run writes to the same path.
    const QMap<QString, QByteArray> plain = workbookParts(m_path);

    const char *brazil = std::setlocale(LC_ALL, "pt_BR.UTF-8");
    QVERIFY2(brazil, "the locale pt_BR.UTF-8 is missing (scripts/setup-packages.sh generates it)");
    // Makes sure the locale really brings a decimal comma; with a point, equal files would prove
    // nothing.
    QCOMPARE(std::localeconv()->decimal_point, ",");
    // On another thread too: the host may export from any of its threads.
    const QString brazilPath = m_dir.filePath("brasil.xlsx");
    // Writes to a path of its own so both results can be compared later. The lambda uses locals by
    // reference, which holds because wait() returns before they go out of use.
    QThread *writer = QThread::create([&] { writeXlsx(source, brazilPath, {"Período: 01/03/2024 a 31/03/2024"}); });
    writer->start();
    writer->wait();
    delete writer;
    writeXlsx(source, m_path, {"Período: 01/03/2024 a 31/03/2024"});
    // Both values are read before the locale is restored and compared only after it: a failed
    // comparison returns from the test at once and would leave the comma set for the tests that
    // follow.
    const QString afterwards = QString::fromLatin1(std::setlocale(LC_NUMERIC, nullptr));
    const QString decimalPoint = QString::fromLatin1(std::localeconv()->decimal_point);
    std::setlocale(LC_ALL, saved.toLatin1().constData());

    QCOMPARE(afterwards, QString("pt_BR.UTF-8"));
    QCOMPARE(decimalPoint, QString(","));
    const QByteArray sheet = plain.value("xl/worksheets/sheet1.xml");
    QVERIFY(sheet.contains("<v>24.56</v>"));
    QVERIFY(sheet.contains("<v>-1221.52</v>"));
    // Finds a comma right after the leading digits of a cell value or a column width, as in
    // <v>-1221,52. Commas elsewhere, in texts for instance, do not count.
    QVERIFY(!QRegularExpression(QStringLiteral("(<v>|width=\")-?[0-9]+,")).match(QString::fromUtf8(sheet)).hasMatch());
    const QMap<QString, QByteArray> brazilian = workbookParts(m_path);
    const QMap<QString, QByteArray> otherThread = workbookParts(brazilPath);
    // The names are compared first because the loop walks only the parts of the plain workbook and
    // would miss one that another workbook has in addition.
    QCOMPARE(brazilian.keys(), plain.keys());
    QCOMPARE(otherThread.keys(), plain.keys());
    for (auto it = plain.cbegin(); it != plain.cend(); ++it) {
        QVERIFY2(brazilian.value(it.key()) == it.value(), qPrintable(it.key()));
        QVERIFY2(otherThread.value(it.key()) == it.value(), qPrintable(it.key()));
    }
}

void TestXlsxWriter::codesKeepEveryDigit_data()
{
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::newRow("small") << QVariant(qint64(1300)) << "n" << "1300";
    // The largest code with 15 digits is still a number; one more makes 16 digits and turns it
    // into text.
    QTest::newRow("15 digits, a number") << QVariant(Q_INT64_C(999999999999999)) << "n" << "999999999999999";
    QTest::newRow("16 digits, its digits") << QVariant(Q_INT64_C(1000000000000000)) << "inlineStr" << "1000000000000000";
    // A double cannot hold this value and would round it to 9007199254740992, changing the last
    // digit.
    QTest::newRow("2^53 + 1") << QVariant(Q_INT64_C(9007199254740993)) << "inlineStr" << "9007199254740993";
    // The minus sign is kept in the text and is not one of the digits.
    QTest::newRow("negative") << QVariant(Q_INT64_C(-9007199254740993)) << "inlineStr" << "-9007199254740993";
    QTest::newRow("largest") << QVariant(std::numeric_limits<qint64>::max()) << "inlineStr" << "9223372036854775807";
}

// A spreadsheet number keeps 15 digits: a longer code is written as its digits.
void TestXlsxWriter::codesKeepEveryDigit()
{
    QFETCH(QVariant, code);
    QFETCH(QString, type);
    QFETCH(QString, value);
    MemoryRowSource source(kFields);
    source.addRow({"PARAFUSO", 1.0, 1.0, code, QDate(2024, 3, 1), QVariant()});
    writeXlsx(source, m_path);
    const XlsxProbe::Cell cell = XlsxProbe(m_path).cell(1, "D2");
    // An absent type means a number, so it is put on a par with "n" before the comparison.
    QCOMPARE(cell.type.isEmpty() ? QString("n") : cell.type, type);
    QCOMPARE(cell.value, value);
}

// No widgets are used, so the test runs on a core application and needs no display.
QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "tst_xlsxwriter.moc"
