// Statement lines, filter and sort lines of the search dialogs, without a server.
#include "search/PatternSearch.h"
#include "search/SearchColumnList.h"
#include "search/SearchFilter.h"
#include "search/SearchStatement.h"
#include "search/SearchValueText.h"
#include "search/TitleSort.h"

#include <QDate>
#include <QLocale>
#include <QTest>

using namespace consumo;

// Pins down the exact text and bound values that the search helpers produce, comparing whole
// strings so that a changed blank or quote fails. Qt Test calls a slot ending in _data first, to
// fill a table, then runs the slot of the same base name once per row, where QFETCH reads the
// columns by name. A few slots work without a table because they check fixed lists or carry one
// statement through several calls. The two enums are declared as metatypes here because table
// cells travel through QVariant.
Q_DECLARE_METATYPE(consumo::SearchCase)
Q_DECLARE_METATYPE(consumo::PatternSearch::Mode)

class TestSearchStatement : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. The value texts expected further down, such as 12,5 with a
    // decimal comma, are written the Brazilian way, so the default locale is fixed here and does
    // not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void operatorLists();
    void trimmed_data();
    void trimmed();
    void quoteIdentifier_data();
    void quoteIdentifier();
    void predicado_data();
    void predicado();
    void filterLine_data();
    void filterLine();
    void baseLines_data();
    void baseLines();
    void filterAndSortReplaceTheirOwnLines();
    void linesWithoutMarkersAreRefused();
    void columnList_data();
    void columnList();
    void titleSort_data();
    void titleSort();
    void titleSortCycle();
    void pattern_data();
    void pattern();
    void valueText_data();
    void valueText();
};

void TestSearchStatement::operatorLists()
{
    // Order counts in this comparison. Both lists hold the same nine entries and differ only in
    // where Contendo stands among the first three.
    QCOMPARE(SearchFilter::operatorsStartingWithIniciado(),
             (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    QCOMPARE(SearchFilter::operatorsStartingWithContendo(),
             (QStringList{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
}

void TestSearchStatement::trimmed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks") << "  abc  " << "abc";
    // The trailing \x01 is a control character that QString::trimmed() would leave in place, since
    // it is not white space. A plain call to that function would therefore fail this row.
    QTest::newRow("control characters") << QString("\t\r\nabc\x01") << "abc";
    QTest::newRow("inner blanks stay") << " a  b " << "a  b";
    QTest::newRow("empty") << "   " << "";
    QTest::newRow("accented") << " ação " << "ação";
}

void TestSearchStatement::trimmed()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SearchFilter::trimmed(text), expected);
}

void TestSearchStatement::quoteIdentifier_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "nome" << "\"nome\"";
    QTest::newRow("accents and case") << "Código" << "\"Código\"";
    QTest::newRow("inner quote doubled") << "a\"b" << "\"a\"\"b\"";
    // The quote after x is doubled, so it does not end the identifier and the rest of the text
    // stays inside the one quoted name.
    QTest::newRow("injection stays a name") << "x\") OR 1=1 --" << "\"x\"\") OR 1=1 --\"";
    // An empty name still yields a pair of quotes, not an empty string.
    QTest::newRow("empty") << "" << "\"\"";
}

void TestSearchStatement::quoteIdentifier()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SearchFilter::quoteIdentifier(name), expected);
}

void TestSearchStatement::predicado_data()
{
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    // The expected text holds at most an operator and this placeholder. What the user typed comes
    // back separately, as the value to bind.
    const QString p = ":WordSearch";
    // Blanks are cut before the wildcard is added: " ab " becomes ab%, not " ab %".
    QTest::newRow("Iniciado") << "Iniciado" << " ab " << "LIKE " + p << QVariant("ab%");
    QTest::newRow("Finalizado") << "Finalizado" << "ab" << "LIKE " + p << QVariant("%ab");
    QTest::newRow("Contendo") << "Contendo" << "ab" << "LIKE " + p << QVariant("%ab%");
    // With LIKE, an empty entry gives the pattern %% and not null, unlike the "=" row with blanks
    // further down.
    QTest::newRow("Contendo empty") << "Contendo" << "" << "LIKE " + p << QVariant("%%");
    // A typed _ or % is not escaped. a_b% gets the operator's own % appended and ends as a_b%%.
    QTest::newRow("wildcards keep meaning") << "Iniciado" << "a_b%" << "LIKE " + p << QVariant("a_b%%");
    QTest::newRow("backslash stands for itself") << "Finalizado" << "C:\\" << "LIKE " + p << QVariant("%C:\\\\");
    QTest::newRow("backslash compared as typed") << "=" << "C:\\" << "= " + p << QVariant("C:\\");
    QTest::newRow("=") << "=" << " 12 " << "= " + p << QVariant("12");
    QTest::newRow("<") << "<" << "12" << "< " + p << QVariant("12");
    QTest::newRow("<=") << "<=" << "12" << "<= " + p << QVariant("12");
    QTest::newRow(">") << ">" << "12" << "> " + p << QVariant("12");
    QTest::newRow(">=") << ">=" << "12" << ">= " + p << QVariant("12");
    QTest::newRow("<>") << "<>" << "12" << "<> " + p << QVariant("12");
    // Two blanks trim to nothing, and the value becomes a null variant instead of an empty string.
    QTest::newRow("= empty is null") << "=" << "  " << "= " + p << QVariant();
    QTest::newRow("quotes and SQL stay a value") << "=" << "x' OR '1'='1" << "= " + p
                                                << QVariant("x' OR '1'='1");
    QTest::newRow("no entry") << "" << "ab" << p << QVariant("ab");
    // An operator outside the known entries is handled like an empty one: the text is the bare
    // placeholder, and the entry itself is not copied into it.
    QTest::newRow("unknown entry never reaches the text") << "; DROP TABLE t" << "ab" << p << QVariant("ab");
}

void TestSearchStatement::predicado()
{
    QFETCH(QString, operador);
    QFETCH(QString, valor);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    const SearchComparison c = SearchFilter::predicado(operador, valor);
    QCOMPARE(c.text, text);
    // Nullness is compared on its own because a null variant and an empty string both convert to
    // an empty text, which toString() could not tell apart.
    QCOMPARE(c.value.isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(c.value.toString(), value.toString());
}

void TestSearchStatement::filterLine_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("text");
    QTest::addColumn<SearchCase>("caseOption");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");
    // The case option acts on both sides: the column is wrapped in UPPER and the typed text is
    // converted too, accents included, so ação is bound as %AÇÃO%.
    QTest::newRow("upper contains") << "Descrição" << "Contendo" << "ação" << SearchCase::Maiusculas
                                    << "WHERE UPPER(\"Descrição\"::text) LIKE :WordSearch" << "%AÇÃO%";
    QTest::newRow("lower starts") << "Descrição" << "Iniciado" << "AÇÃO" << SearchCase::Minusculas
                                  << "WHERE LOWER(\"Descrição\"::text) LIKE :WordSearch" << "ação%";
    // Without case folding the column is still cast to text here, as LIKE needs a text operand.
    QTest::newRow("exact ends") << "nome" << "Finalizado" << "Ab" << SearchCase::Identico
                                << "WHERE \"nome\"::text LIKE :WordSearch" << "%Ab";
    // With Identico and a plain comparison there is neither cast nor function, so the database
    // compares in the column's own type.
    QTest::newRow("exact equals keeps the column's type") << "Código" << "=" << "12" << SearchCase::Identico
                                                          << "WHERE \"Código\" = :WordSearch" << "12";
    // Folding case forces a text comparison, which orders digits by character: '100' >= '12' is
    // false as text though true as numbers.
    QTest::newRow("upper compares text") << "Código" << ">=" << "12" << SearchCase::Maiusculas
                                         << "WHERE UPPER(\"Código\"::text) >= :WordSearch" << "12";
    QTest::newRow("quoted name in the filter") << "a\"b" << "<>" << "x" << SearchCase::Minusculas
                                               << "WHERE LOWER(\"a\"\"b\"::text) <> :WordSearch" << "x";
}

void TestSearchStatement::filterLine()
{
    QFETCH(QString, column);
    QFETCH(QString, operador);
    QFETCH(QString, text);
    QFETCH(SearchCase, caseOption);
    QFETCH(QString, line);
    QFETCH(QString, value);
    const SearchComparison c = SearchFilter::filterLine(column, operador, text, caseOption);
    QCOMPARE(c.text, line);
    QCOMPARE(c.value.toString(), value);
}

void TestSearchStatement::baseLines_data()
{
    QTest::addColumn<int>("envelope");
    QTest::addColumn<QStringList>("lines");
    const QString sql = "select a, b\nfrom t";
    // The enum is stored as int, so it needs no metatype of its own; the test casts it back. The
    // statement stays one list element in spite of its line break.
    QTest::newRow("global") << int(SearchStatement::Envelope::Global)
                            << QStringList{"SELECT * FROM (", sql, ") T", "/* Clausula WHERE */", "/* Clausula ORDER BY */"};
    // The two blanks after T.* and the one after the closing T belong to the expected text.
    QTest::newRow("relatorio") << int(SearchStatement::Envelope::Relatorio)
                               << QStringList{"SELECT T.*  FROM (", sql, ") T ", "/* Clausula WHERE */",
                                              "/* Clausula ORDER BY */"};
}

void TestSearchStatement::baseLines()
{
    QFETCH(int, envelope);
    QFETCH(QStringList, lines);
    // The input statement is taken from the expected list itself, where it is always the second
    // element.
    QCOMPARE(SearchStatement::base(SearchStatement::Envelope(envelope), lines.at(1)), lines);
}

void TestSearchStatement::filterAndSortReplaceTheirOwnLines()
{
    // The caller's statement may itself carry the marker texts: only the last
    // markers count.
    const QString caller = "select 1 as x /* Clausula WHERE */ /* Clausula ORDER BY */";
    QStringList lines = SearchStatement::base(SearchStatement::Envelope::Global, caller);
    // The sort goes in before the filter on purpose. The filter line then pushes the sort marker
    // from index 4 to 5, so the later replaceSort cannot rely on a fixed position.
    SearchStatement::replaceSort(lines, SearchStatement::sortLine("x"));
    SearchStatement::replaceFilter(lines, "WHERE f1");
    // The first filter adds a line below its marker, the second takes that line's place. Five base
    // lines plus one sort and one filter make the seven expected.
    SearchStatement::replaceFilter(lines, "WHERE f2");
    QCOMPARE(lines, (QStringList{"SELECT * FROM (", caller, ") T", "/* Clausula WHERE */", "WHERE f2",
                                 "/* Clausula ORDER BY */", "ORDER BY \"x\""}));
    SearchStatement::replaceSort(lines, SearchStatement::sortLine("y\"z"));
    QCOMPARE(lines.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE f2", "/* Clausula ORDER BY */",
                                        "ORDER BY \"y\"\"z\""}));
}

void TestSearchStatement::linesWithoutMarkersAreRefused()
{
    QStringList lines{"select 1"};
    // The macro accepts any exception derived from std::exception, so the concrete type is not
    // fixed by this test.
    QVERIFY_THROWS_EXCEPTION(std::exception, SearchStatement::replaceFilter(lines, "WHERE x"));
    QVERIFY_THROWS_EXCEPTION(std::exception, SearchStatement::replaceSort(lines, "ORDER BY x"));
}

void TestSearchStatement::columnList_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("defaultField");
    QTest::addColumn<bool>("rowIdHidden");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("selected");
    const QStringList withRowId{"ROWID", "Código", "Descrição"};
    // The default field counts from 1 and the selection from 0, hence 2 gives 1. A selection of -1
    // means that no column is chosen.
    QTest::newRow("plain") << QStringList{"a", "b"} << 2 << true << QStringList{"a", "b"} << 1;
    QTest::newRow("beyond the list") << QStringList{"a", "b"} << 3 << true << QStringList{"a", "b"} << -1;
    QTest::newRow("zero") << QStringList{"a", "b"} << 0 << true << QStringList{"a", "b"} << -1;
    // The default field is counted in the full list, hidden column included: 3 is Descrição, which
    // lands at index 1 once ROWID is gone.
    QTest::newRow("rowid counted before") << withRowId << 3 << true << QStringList{"Código", "Descrição"} << 1;
    // A default that points at the hidden column selects nothing; it does not move on to its
    // neighbour.
    QTest::newRow("rowid itself") << withRowId << 1 << true << QStringList{"Código", "Descrição"} << -1;
    // Only the capital spelling ROWID is hidden, so rowid stays, while ctid is dropped.
    QTest::newRow("lower-case rowid and ctid") << QStringList{"a", "rowid", "ctid"} << 1 << true
                                               << QStringList{"a", "rowid"} << 0;
    QTest::newRow("second generation keeps it") << withRowId << 1 << false << withRowId << 0;
}

void TestSearchStatement::columnList()
{
    QFETCH(QStringList, names);
    QFETCH(int, defaultField);
    QFETCH(bool, rowIdHidden);
    QFETCH(QStringList, expected);
    QFETCH(int, selected);
    const SearchColumnList list = SearchColumnList::build(names, defaultField, rowIdHidden);
    QCOMPARE(list.names, expected);
    QCOMPARE(list.selected, selected);
}

void TestSearchStatement::titleSort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no where, no order") << "select * from t\n" << "nome"
                                        << "select * from t\n order by \"nome\" ASC /* ORDER ASC */";
    QTest::newRow("where kept") << "select * from t\nwhere nome like :WordSearch\n" << "nome"
                                << "select * from t\n where nome like :WordSearch order by \"nome\" ASC /* ORDER ASC */";
    // Keywords are found whatever their case and written back in lower case. The old sort on b
    // disappears, and the condition stays ahead of the new one.
    QTest::newRow("order replaced, where kept")
        << "select * from t\nWHERE a = 1\nORDER BY b\n" << "c"
        << "select * from t\n where a = 1 order by \"c\" ASC /* ORDER ASC */";
    // Sorting again by the same column turns ASC into DESC. Of the two blanks before order, one is
    // left over from the old text and one comes with the new clause.
    QTest::newRow("second click descends")
        << "select * from t order by \"c\" ASC /* ORDER ASC */\n" << "c"
        << "select * from t  order by \"c\" DESC /* ORDER DESC */";
    QTest::newRow("other title ascends")
        << "select * from t order by \"c\" ASC /* ORDER ASC */\n" << "d"
        << "select * from t  order by \"d\" ASC /* ORDER ASC */";
    // A sort on the quoted name with no direction after it is removed without a replacement,
    // leaving the blank that stood before it.
    QTest::newRow("order exactly the quoted name: no order")
        << "select * from t order by \"nome\"\n" << "nome" << "select * from t ";
}

void TestSearchStatement::titleSort()
{
    QFETCH(QString, text);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    QCOMPARE(TitleSort::rebuild(text, column), expected);
}

void TestSearchStatement::titleSortCycle()
{
    QString text = "select * from t where x > 0\n";
    QStringList directions;
    for (int click = 0; click < 3; ++click) {
        // Each result is fed into the next call. The line break is put back because rebuild
        // returns text without one, while the statements in the table above end with one.
        text = TitleSort::rebuild(text, "nome") + "\n";
        // Neither the statement nor the column name contains DESC, so finding it can only mean the
        // direction.
        directions << (text.contains("DESC") ? "DESC" : "ASC");
        QVERIFY(text.contains("where x > 0"));
    }
    QCOMPARE(directions, (QStringList{"ASC", "DESC", "ASC"}));
}

void TestSearchStatement::pattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PatternSearch::Mode>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("contents") << " abc " << PatternSearch::Mode::Conteudo << "%ABC%";
    QTest::newRow("starts") << "abc" << PatternSearch::Mode::IniciadoPor << "ABC%";
    QTest::newRow("ends") << "abc" << PatternSearch::Mode::FinalizadoPor << "%ABC";
    // Only a to z are raised, so ç and ã stay small. This differs from the filter line, which
    // turns the same word into AÇÃO.
    QTest::newRow("only a to z in capitals") << "ação" << PatternSearch::Mode::Conteudo << "%AçãO%";
    QTest::newRow("empty") << "" << PatternSearch::Mode::Conteudo << "%%";
}

void TestSearchStatement::pattern()
{
    QFETCH(QString, text);
    QFETCH(PatternSearch::Mode, mode);
    QFETCH(QString, expected);
    QCOMPARE(PatternSearch::pattern(text, mode), expected);
}

void TestSearchStatement::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // No grouping marks are added, although a Brazilian number format would normally show
    // 1.234.567.
    QTest::newRow("whole number") << QVariant(qint64(1234567)) << "1234567";
    QTest::newRow("decimal comma") << QVariant(12.5) << "12,5";
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "05/03/2024";
    // A time of exactly 00:00 is left out, so a date-time at midnight reads the same as a plain
    // date.
    QTest::newRow("midnight is a date") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << "05/03/2024";
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)))
                                   << "05/03/2024 08:09:10";
    QTest::newRow("text") << QVariant("Ação") << "Ação";
    QTest::newRow("null") << QVariant() << "";
}

void TestSearchStatement::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(SearchValueText::of(value), expected);
}

// The guiless variant sets up a QCoreApplication, so the tests need no display. The moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSearchStatement)
#include "tst_searchstatement.moc"
