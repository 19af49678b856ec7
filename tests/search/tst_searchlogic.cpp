// The search dialogs' logic against the real server, without windows.
#include "SearchFixture.h"

#include "base/DatabaseError.h"
#include "search/PatternSearch.h"
#include "search/ReportSearch.h"
#include "search/SingleSearch.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace consumo;

// Lets SearchCase travel inside a QVariant, which is how singleSearch_data hands it to
// singleSearch through addColumn and QFETCH. The macro has to stand at global scope, hence the
// qualified type name.
Q_DECLARE_METATYPE(consumo::SearchCase)

namespace {
// Values of one statement column over the result, in the view's order.
QStringList columnValues(const SearchResultModel &model, const Query &query, int column)
{
    // The column counts the fields of the statement from 0, not the columns of the grid. sourceRow
    // turns a view row into a query row, so after a sort in the view the values come out as the
    // user sees them.
    QStringList values;
    for (int v = 0; v < model.rowCount(); ++v)
        values << query.fieldAt(model.sourceRow(v), column).asString();
    return values;
}

// Puts codes in numeric order so that tests can compare contents without depending on the server's
// row order: "12" follows "4" here, while a text sort would put it first. Duplicates stay, so a
// row returned twice still fails the comparison. Text that is not a number counts as 0.
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return list;
}
} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase before and
// cleanupTestCase after them. A slot ending in _data is no test itself: it fills the table for the
// slot of the same name, which then runs once per row. The tests build their own search objects
// and share the fixture's tables, so a test that changed those rows would upset the fixed codes
// and counts expected by the others.
class TestSearchLogic : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_fixture.reset(); }

    void singleOpenListsEveryRow();
    void singleSearch_data();
    void singleSearch();
    void searchValueNeverBecomesText();
    void filterAndSortKeepEachOther();
    void initialSortByOrderField();
    void rowIdentifiersAreHidden();
    void singleResult();
    void failingSearchLeavesEmptyGrid();
    void secondGenerationDifferences();

    void reportLayout_data();
    void reportLayout();
    void reportTooManyColumns();
    void reportActivityFilter_data();
    void reportActivityFilter();
    void reportActivityInsideLongerName();
    void reportCollect_data();
    void reportCollect();
    void reportCollectsInResultOrder();
    void reportParametersReset();

    void typedBackslashIsPlainText_data();
    void typedBackslashIsPlainText();
    void patternSearchBindsWordSearch();
    void patternSortAlternates();
    void patternSortFallsBack();
    void patternResultsKeepConfirmedRow();

private:
    // Created in initTestCase and released in cleanupTestCase. Tests reach the database through it
    // for direct checks that bypass the search classes.
    std::unique_ptr<SearchFixture> m_fixture;
};

void TestSearchLogic::initTestCase()
{
    // Has to come before the searches: reportCollect expects 1 / 4.0 to be collected as "0,25",
    // with the decimal comma of this locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_fixture = std::make_unique<SearchFixture>(QStringLiteral("searchlogic"));
}

void TestSearchLogic::singleOpenListsEveryRow()
{
    SingleSearch s(SingleSearch::Generation::Quinta);
    s.open(SearchFixture::itemsSql());
    // open() wraps the caller's statement as a subquery T and leaves two SQL comments as
    // placeholders. A search puts its condition at index 4, between them, and a sort replaces the
    // last line. Because the statement is a subquery, conditions can name its column aliases, such
    // as "Descrição".
    QCOMPARE(s.lines(), (QStringList{"SELECT * FROM (", SearchFixture::itemsSql(), ") T", "/* Clausula WHERE */",
                                     "/* Clausula ORDER BY */"}));
    // The sixth row has a null name. It is listed here but drops out of searches on Descrição,
    // which is why those find five rows at most.
    QCOMPARE(s.model().rowCount(), 6);
    QCOMPARE(s.model().columnCount(), 2);
    QCOMPARE(s.model().headerData(1, Qt::Horizontal).toString(), QString("Descrição"));
    // The argument counts columns from 1 and the selected entry counts from 0, so 2 gives 1.
    QCOMPARE(s.columnList(2).selected, 1);
}

// Each row gives the search input and the codes it must find, in ascending numeric order because
// singleSearch sorts the result before comparing. The expected codes follow from the fixture's
// names, such as 1 "Parafuso sextavado", 2 "Porca", 3 "Arruela de pressão" and 12 "Ação".
void TestSearchLogic::singleSearch_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("text");
    QTest::addColumn<SearchCase>("caseOption");
    QTest::addColumn<QStringList>("codes");
    const auto up = SearchCase::Maiusculas;
    const auto low = SearchCase::Minusculas;
    const auto exact = SearchCase::Identico;
    QTest::newRow("contains, accents upper-cased") << "Descrição" << "Contendo" << "ação" << up << QStringList{"12"};
    // An empty text gives the pattern "%%", which matches any string. Code 20 is still missing
    // because LIKE on a null name yields null, not true.
    QTest::newRow("contains empty: every non-null") << "Descrição" << "Contendo" << "" << up
                                                    << QStringList{"1", "2", "3", "4", "12"};
    QTest::newRow("equals empty: nothing") << "Descrição" << "=" << "" << up << QStringList{};
    QTest::newRow("greater empty: nothing") << "Código" << ">" << "  " << exact << QStringList{};
    QTest::newRow("starts, upper") << "Descrição" << "Iniciado" << "par" << up << QStringList{"1"};
    QTest::newRow("starts, exact misses case") << "Descrição" << "Iniciado" << "par" << exact << QStringList{};
    QTest::newRow("starts, exact") << "Descrição" << "Iniciado" << "Par" << exact << QStringList{"1"};
    QTest::newRow("ends, lower") << "Descrição" << "Finalizado" << "ÃO" << low << QStringList{"3", "12"};
    // The underscore stands for one arbitrary character, so "p_r", upper-cased, matches both
    // "PARafuso" and "PORca".
    QTest::newRow("wildcard _ keeps its meaning") << "Descrição" << "Iniciado" << "p_r" << up
                                                 << QStringList{"1", "2"};
    // Contendo works on the text of the number: "2" occurs in 2, 12 and 20. Code 20 can appear
    // here because its null name plays no part in a search on Código.
    QTest::newRow("number through its text") << "Código" << "Contendo" << "2" << up
                                            << QStringList{"2", "12", "20"};
    // With Identico the column is compared as it is, so 12 and 20 are greater than 3. The next row
    // runs the same search with Maiusculas, which compares text: "12" and "20" sort before "3",
    // leaving just 4.
    QTest::newRow("number compared as number") << "Código" << ">" << "3" << exact
                                              << QStringList{"4", "12", "20"};
    QTest::newRow("number compared as text") << "Código" << ">" << "3" << up << QStringList{"4"};
    QTest::newRow("quotes in the value") << "Descrição" << "=" << "O'Brien \"aspas\"" << exact
                                        << QStringList{"4"};
    QTest::newRow("different") << "Descrição" << "<>" << "Porca" << exact << QStringList{"1", "3", "4", "12"};
    QTest::newRow("less or equal") << "Código" << "<=" << "2" << exact << QStringList{"1", "2"};
}

void TestSearchLogic::singleSearch()
{
    QFETCH(QString, column);
    QFETCH(QString, operador);
    QFETCH(QString, text);
    QFETCH(SearchCase, caseOption);
    QFETCH(QStringList, codes);
    SingleSearch s(SingleSearch::Generation::Quinta);
    s.open(SearchFixture::itemsSql());
    const int found = s.search(column, operador, text, caseOption);
    // The return value does not count beyond 2: it tells none, one and several apart. For the
    // codes 4, 12 and 20 the search returns 2 although the grid holds three rows.
    QCOMPARE(found, qMin(int(codes.size()), 2));
    QCOMPARE(sorted(columnValues(s.model(), s.query(), 0)), codes);
    // Building the expected line with the same SearchFilter call ties the statement to the
    // filter's own output. The line must end in the parameter name, which shows that the value is
    // bound and not written into the SQL.
    const SearchComparison expected = SearchFilter::filterLine(column, operador, text, caseOption);
    QCOMPARE(s.lines().at(4), expected.text);
    QVERIFY(s.lines().at(4).endsWith(":WordSearch"));
}

void TestSearchLogic::searchValueNeverBecomesText()
{
    // The text closes a string literal, adds a delete and opens a new literal. If it were pasted
    // into the statement, the row in pesq_vitima would be gone; the count taken after the search
    // shows it is still there.
    const QString attack = "x'; delete from pesq_vitima; select '";
    SingleSearch s(SingleSearch::Generation::Quinta);
    s.open(SearchFixture::itemsSql());
    QCOMPARE(s.search("Descrição", "Contendo", attack, SearchCase::Identico), 0);
    QVERIFY(!s.query().sql().contains("pesq_vitima"));
    // The bound value is the typed text with its quotes unchanged and just the Contendo wildcards
    // put around it.
    QCOMPARE(s.boundValue().toString(), "%" + attack + "%");
    QCOMPARE(m_fixture->db().scalar("select count(*) from pesq_vitima"), QString("1"));
    // A column name with SQL in it stays a (missing) name.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, s.search("x\") or true or (\"", "=", "1", SearchCase::Identico));
    QCOMPARE(m_fixture->db().scalar("select count(*) from pesq_vitima"), QString("1"));
}

// Filter and sort occupy separate lines of the statement, so changing one must leave the other in
// place. The letter "r" keeps codes 1 to 4; sorted by name they come as Arruela, O'Brien,
// Parafuso, Porca, that is 3, 4, 1, 2.
void TestSearchLogic::filterAndSortKeepEachOther()
{
    SingleSearch s(SingleSearch::Generation::Quinta);
    s.open(SearchFixture::itemsSql());
    s.search("Descrição", "Contendo", "r", SearchCase::Maiusculas);
    s.sortBy("Descrição");
    QCOMPARE(columnValues(s.model(), s.query(), 0), (QStringList{"3", "4", "1", "2"}));
    s.sortBy("Código");
    QCOMPARE(columnValues(s.model(), s.query(), 0), (QStringList{"1", "2", "3", "4"}));
    // The new search replaces the "r" filter and keeps the sort by Código, so code 12, "Ação",
    // joins at the end.
    s.search("Descrição", "Contendo", "o", SearchCase::Maiusculas);
    QCOMPARE(columnValues(s.model(), s.query(), 0), (QStringList{"1", "2", "3", "4", "12"}));
    QCOMPARE(s.lines().last(), QString("ORDER BY \"Código\""));
}

void TestSearchLogic::initialSortByOrderField()
{
    SingleSearch s(SingleSearch::Generation::Quinta);
    // The blanks around the order field must be trimmed before it is quoted, or the server would
    // look for a column whose name contains them.
    s.open(SearchFixture::itemsSql(), "  Descrição ");
    QCOMPARE(s.lines().last(), QString("ORDER BY \"Descrição\""));
    // Code 3 comes first only where the server compares names by character code: "ç" then sorts
    // after "r", which puts "Arruela" before "Ação". A linguistic collation would put code 12
    // first.
    QCOMPARE(columnValues(s.model(), s.query(), 0).first(), QString("3"));
    // It lasts until the first title click.
    s.search("Descrição", "Contendo", "", SearchCase::Maiusculas);
    QCOMPARE(columnValues(s.model(), s.query(), 0).first(), QString("3"));
    s.sortBy("Código");
    QCOMPARE(columnValues(s.model(), s.query(), 0).first(), QString("1"));
}

// A column named rowid is fetched but neither shown nor offered for searching. Positions in the
// statement and entries in the column list therefore differ: "Descrição" is the third column but
// entry 1 of the list.
void TestSearchLogic::rowIdentifiersAreHidden()
{
    SingleSearch s(SingleSearch::Generation::Quinta);
    s.open("select ctid as rowid, codigo as \"Código\", nome as \"Descrição\" from pesq_item");
    QCOMPARE(s.hiddenPositions(), QVector<int>{0});
    const SearchColumnList list = s.columnList(3);
    QCOMPARE(list.names, (QStringList{"Código", "Descrição"}));
    QCOMPARE(list.selected, 1);
    s.search("Descrição", "Iniciado", "porca", SearchCase::Maiusculas);
    QCOMPARE(s.hiddenPositions(), QVector<int>{0});
    // Fields are still counted over the whole statement, hidden ones included: field 1 is rowid
    // and field 2 is codigo, so the single row found, Porca, gives 2.
    QCOMPARE(s.result(2, 0).toLongLong(), 2);
}

// result() takes a field number counted from 1 and a row counted from 0. A null value, a missing
// current row and an empty result give a null variant, while a field beyond the statement or a
// closed search throws.
void TestSearchLogic::singleResult()
{
    SingleSearch s(SingleSearch::Generation::Quinta);
    s.open("select codigo, nome, criado from pesq_item order by codigo");
    QCOMPARE(s.result(1, 1).typeId(), int(QMetaType::LongLong));
    QCOMPARE(s.result(1, 1).toLongLong(), 2);
    QCOMPARE(s.result(3, 0).toDate(), QDate(2024, 1, 10));
    QVERIFY(s.result(2, 5).isNull());   // a null name
    QVERIFY(s.result(1, -1).isNull());  // no current row
    QVERIFY_THROWS_EXCEPTION(std::exception, s.result(4, 0));
    s.search("nome", "=", "nada", SearchCase::Identico);
    QVERIFY(s.result(1, 0).isNull());
    s.close();
    QVERIFY_THROWS_EXCEPTION(std::exception, s.result(1, 0));
}

// When the server rejects a search, the exception reaches the caller and the query is left closed
// with no rows or columns, so the old result is not mistaken for the new one. The object stays
// usable afterwards.
void TestSearchLogic::failingSearchLeavesEmptyGrid()
{
    SingleSearch s(SingleSearch::Generation::Quinta);
    s.open(SearchFixture::itemsSql());
    // No column selected: the server rejects the empty name.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, s.search("", "Contendo", "a", SearchCase::Maiusculas));
    QVERIFY(!s.query().isOpen());
    QCOMPARE(s.model().rowCount(), 0);
    QCOMPARE(s.model().columnCount(), 0);
    // A later search replaces the failing filter line.
    QCOMPARE(s.search("Descrição", "Contendo", "porca", SearchCase::Maiusculas), 1);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, s.sortBy("nada"));
    // The valid sort replaces the rejected one. One row shows that the "porca" filter outlived the
    // failed sort.
    s.sortBy("Código");
    QCOMPARE(s.model().rowCount(), 1);
    // A statement the server rejects fails at open.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, s.open("select * from tabela_que_nao_existe"));
}

// Segunda ignores the order field given to open(), so the last line is still the placeholder, and
// it treats rowid as an ordinary column that is shown and listed. Its operator list is available
// before open() and starts with Contendo.
void TestSearchLogic::secondGenerationDifferences()
{
    SingleSearch s(SingleSearch::Generation::Segunda);
    QCOMPARE(s.operators().first(), QString("Contendo"));
    s.open("select ctid as rowid, codigo from pesq_item", "codigo");
    QCOMPARE(s.lines().last(), QString("/* Clausula ORDER BY */"));
    QVERIFY(s.hiddenPositions().isEmpty());
    QCOMPARE(s.columnList(1).names, (QStringList{"rowid", "codigo"}));
}

// The string in shown has one digit for each grid position from 0 to 10. Position 0 belongs to the
// SEL column of multiple selection and stays 0 otherwise, so two display columns give
// "01100000000" in single mode and "11100000000" with SEL. The default field and operator count
// from 1, the selected entries from 0.
void TestSearchLogic::reportLayout_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<int>("defaultField");
    QTest::addColumn<int>("defaultOperator");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("activity");
    QTest::addColumn<QString>("shown");   // positions 0..10
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("operatorEntry");
    const QStringList items{"Código", "Descrição"};
    QTest::newRow("single, no activity") << SearchFixture::itemsSql() << false << 2 << 3 << items << false
                                         << "01100000000" << false << 1 << 2;
    QTest::newRow("single, activity detected") << SearchFixture::itemsWithActivitySql() << false << 2 << 3
                                               << items << true << "01100000000" << false << 1 << 2;
    // SEL and ATIVO are control columns: both are missing from the names offered for searching,
    // though SEL is shown for ticking.
    QTest::newRow("multiple with SEL")
        << "select 0 as SEL, codigo as \"Código\", nome as \"Descrição\", ativo as ATIVO from pesq_item" << true
        << 1 << 1 << items << true << "11100000000" << false << 0 << 0;
    // Activity is reported although no column is called ATIVO, and inativo_x remains a normal
    // display column. Four display columns are fitted to their content, two are not.
    QTest::newRow("four columns fitted, ATIVO inside a longer word")
        << "select codigo, nome, ativo as inativo_x, criado from pesq_item" << false << 2 << 3
        << QStringList{"codigo", "nome", "inativo_x", "criado"} << true << "01111000000" << true << 1 << 2;
    // Defaults past the end select nothing: field 3 of two names and operator 10 both give -1
    // instead of the last entry.
    QTest::newRow("selections beyond the lists") << SearchFixture::itemsSql() << false << 3 << 10 << items
                                                 << false << "01100000000" << false << -1 << -1;
    QTest::newRow("nine display columns")
        << "select 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 1 as ATIVO" << false << 1 << 1
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i"} << true << "01111111110" << true << 0 << 0;
}

void TestSearchLogic::reportLayout()
{
    QFETCH(QString, sql);
    QFETCH(bool, multiple);
    QFETCH(int, defaultField);
    QFETCH(int, defaultOperator);
    QFETCH(QStringList, names);
    QFETCH(bool, activity);
    QFETCH(QString, shown);
    QFETCH(bool, fitted);
    QFETCH(int, column);
    QFETCH(int, operatorEntry);
    ReportSearch r;
    r.parametrosPesquisa.Sql = sql;
    r.parametrosPesquisa.utilizaMultiplasSelecao = multiple;
    r.parametrosPesquisa.DefaultField = defaultField;
    r.parametrosPesquisa.DefaultOperator = defaultOperator;
    const ReportSearch::Layout l = r.prepare();
    QCOMPARE(l.columnNames, names);
    QCOMPARE(l.activityShown, activity);
    // Written as a digit string so that a failed comparison prints the whole pattern at once.
    QString positions;
    for (bool b : l.positionShown)
        positions += b ? '1' : '0';
    QCOMPARE(positions, shown);
    QCOMPARE(l.fittedToContent, fitted);
    QCOMPARE(l.columnSelected, column);
    QCOMPARE(l.operatorSelected, operatorEntry);
    QCOMPARE(r.lines().first(), QString("SELECT T.*  FROM ("));
    QCOMPARE(r.lines().at(2), QString(") T "));
}

void TestSearchLogic::reportTooManyColumns()
{
    ReportSearch r;
    // In single mode position 0 stays reserved, so eleven columns would need positions 1 to 11
    // while the layout ends at 10.
    r.parametrosPesquisa.Sql = "select 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k";
    QVERIFY_THROWS_EXCEPTION(std::exception, r.prepare());
    r.parametrosPesquisa.utilizaMultiplasSelecao = true;
    r.prepare();   // SEL takes position 0: eleven columns fit
}

void TestSearchLogic::reportActivityFilter_data()
{
    QTest::addColumn<bool>("ativos");
    QTest::addColumn<bool>("inativos");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QStringList>("red");
    // The activity condition is an extra line after the search condition, so it narrows the
    // search. With both options chosen that line is empty and rows of either kind appear.
    QTest::newRow("active only") << true << false << QStringList{"1", "2", "4", "20"} << " AND \"ativo\" = 1 "
                                 << QStringList{};
    QTest::newRow("inactive only") << false << true << QStringList{"3", "12"} << " AND \"ativo\" = 0 "
                                   << QStringList{"3", "12"};
    QTest::newRow("both") << true << true << QStringList{"1", "2", "3", "4", "12", "20"} << ""
                          << QStringList{"3", "12"};
}

void TestSearchLogic::reportActivityFilter()
{
    QFETCH(bool, ativos);
    QFETCH(bool, inativos);
    QFETCH(QStringList, codes);
    QFETCH(QString, lastLine);
    QFETCH(QStringList, red);
    ReportSearch r;
    r.parametrosPesquisa.Sql = SearchFixture::itemsWithActivitySql();
    r.prepare();
    QVERIFY(!r.lacksActivityOption(ativos, inativos));
    // With neither option chosen there is nothing to list; the caller can ask this before it
    // searches.
    QVERIFY(r.lacksActivityOption(false, false));
    r.search("Código", "Contendo", "", SearchCase::Maiusculas, ativos, inativos);
    QCOMPARE(r.lines().last(), lastLine);
    QCOMPARE(sorted(columnValues(r.model(), r.query(), 0)), codes);
    QStringList redCodes;
    // Grid column 1 holds Código, which is statement column 0, because position 0 of the grid is
    // reserved. Inactive rows are recognised by their red text, so "active only" must produce
    // none.
    for (int v = 0; v < r.model().rowCount(); ++v)
        if (r.model().data(r.model().index(v, 1), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red))
            redCodes << r.model().data(r.model().index(v, 1)).toString();
    QCOMPARE(sorted(redCodes), red);
}

// Finding ATIVO inside inativo_x turns the activity options on, but the condition then names a
// column "ativo" that the wrapped statement does not have. Asking for just the active rows
// therefore fails on the server and empties the grid. With both options no condition is added and
// the search works, returning 2 for "several".
void TestSearchLogic::reportActivityInsideLongerName()
{
    ReportSearch r;
    r.parametrosPesquisa.Sql = "select codigo, ativo as inativo_x from pesq_item";
    QVERIFY(r.prepare().activityShown);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, r.search("codigo", "Contendo", "", SearchCase::Maiusculas, true, false));
    QCOMPARE(r.model().rowCount(), 0);
    QCOMPARE(r.search("codigo", "Contendo", "", SearchCase::Maiusculas, true, true), 2);
}

// The cases cover the two ways of collecting. Single mode takes the field from the current row;
// multiple mode takes it from the ticked rows. ResultField counts from 1 and skips SEL, so 1 means
// Código in both modes. The search runs on Descrição, so code 20 with its null name is in none of
// the results.
void TestSearchLogic::reportCollect_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<int>("resultField");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("marking");   // -1 none, else ReportSearch::Marking
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QStringList>("expected");
    const QString marked = "select case when codigo in (2, 12) then 1 else 0 end as SEL, codigo as \"Código\","
                           " nome as \"Descrição\" from pesq_item order by codigo";
    const QString unmarked = "select 0 as SEL, codigo as \"Código\", nome as \"Descrição\" from pesq_item"
                             " order by codigo";
    const int none = -1;
    const int all = int(ReportSearch::Marking::SelecionarTodos);
    const int clear = int(ReportSearch::Marking::DesmarcarTodos);
    const int invert = int(ReportSearch::Marking::InverterSelecao);
    QTest::newRow("single: current row") << SearchFixture::itemsSql() + " order by codigo" << false << 1 << ""
                                         << none << 2 << QStringList{"3"};
    QTest::newRow("single: second column") << SearchFixture::itemsSql() + " order by codigo" << false << 2 << ""
                                           << none << 1 << QStringList{"Porca"};
    // A numeric column without decimals must come out as "12". Row 4 is the fifth row of 1, 2, 3,
    // 4, 12.
    QTest::newRow("single: numeric code as a whole number")
        << "select codigo::numeric as \"Código\", nome as \"Descrição\" from pesq_item order by codigo" << false
        << 1 << "" << none << 4 << QStringList{"12"};
    QTest::newRow("single: decimal in the regional format")
        << "select codigo / 4.0 as \"Quarto\", nome as \"Descrição\" from pesq_item order by codigo" << false
        << 1 << "" << none << 0 << QStringList{"0,25"};
    QTest::newRow("single: empty result") << SearchFixture::itemsSql() << false << 1 << "nada" << none << 0
                                          << QStringList{};
    QTest::newRow("multiple: marks from the statement") << marked << true << 1 << "" << none << 0
                                                        << QStringList{"2", "12"};
    QTest::newRow("multiple: nothing ticked") << unmarked << true << 1 << "" << none << 0 << QStringList{};
    // A result of exactly one row is collected even when it is not ticked, unlike the case above,
    // where several unticked rows give an empty list.
    QTest::newRow("multiple: one row, unticked") << unmarked << true << 1 << "porca" << none << 0
                                                 << QStringList{"2"};
    QTest::newRow("multiple: select all, column after SEL") << unmarked << true << 2 << "" << all << 0
                                                            << QStringList{"Parafuso sextavado", "Porca",
                                                                           "Arruela de pressão",
                                                                           "O'Brien \"aspas\"", "Ação"};
    QTest::newRow("multiple: clear all") << marked << true << 1 << "" << clear << 0 << QStringList{};
    // The statement ticks 2 and 12, so inverting leaves 1, 3 and 4.
    QTest::newRow("multiple: invert") << marked << true << 1 << "" << invert << 0
                                      << QStringList{"1", "3", "4"};
}

void TestSearchLogic::reportCollect()
{
    QFETCH(QString, sql);
    QFETCH(bool, multiple);
    QFETCH(int, resultField);
    QFETCH(QString, search);
    QFETCH(int, marking);
    QFETCH(int, currentRow);
    QFETCH(QStringList, expected);
    ReportSearch r;
    r.parametrosPesquisa.Sql = sql;
    r.parametrosPesquisa.utilizaMultiplasSelecao = multiple;
    r.parametrosPesquisa.ResultField = resultField;
    r.prepare();
    r.search("Descrição", "Contendo", search, SearchCase::Maiusculas, true, true);
    // Marking has to follow the search, since it works on the rows just loaded. The value -1
    // leaves the ticks as the statement delivered them.
    if (marking >= 0)
        r.mark(ReportSearch::Marking(marking));
    QStringList list;
    r.collect(currentRow, list);
    QCOMPARE(list, expected);
}

// Sorting in the view must not change the order of the collected values. The view shows 4, 3, 2,
// 1, and view rows 0 and 2 are ticked, which are codes 4 and 2. The list follows the query's order
// by codigo and gives 2, 4.
void TestSearchLogic::reportCollectsInResultOrder()
{
    ReportSearch r;
    r.parametrosPesquisa.Sql = "select 0 as SEL, codigo, nome from pesq_item order by codigo";
    r.parametrosPesquisa.utilizaMultiplasSelecao = true;
    r.prepare();
    r.search("codigo", "<", "5", SearchCase::Identico, true, true);
    r.model().sort(1, Qt::DescendingOrder);   // the view's own sort
    QCOMPARE(columnValues(r.model(), r.query(), 1), (QStringList{"4", "3", "2", "1"}));
    r.markRow(0);   // code 4
    r.markRow(2);   // code 2
    QStringList list;
    r.collect(0, list);
    QCOMPARE(list, (QStringList{"2", "4"}));
    QCOMPARE(m_fixture->db().scalar("select count(*) from pesq_item"), QString("6"));
}

void TestSearchLogic::reportParametersReset()
{
    // The fields are first given values that differ from the defaults, so a field that
    // LimpaParametros forgot would show up. The defaults point to result field 1, search field 2
    // and operator 3.
    ReportSearch r;
    r.parametrosPesquisa.Sql = "select 1";
    r.parametrosPesquisa.ResultField = 4;
    r.parametrosPesquisa.DefaultField = 1;
    r.parametrosPesquisa.DefaultOperator = 9;
    r.parametrosPesquisa.nomeCampoAtivo = "X";
    r.parametrosPesquisa.Style = pgSingle;
    r.parametrosPesquisa.utilizaMultiplasSelecao = true;
    r.LimpaParametros();
    const TParametrosPesquisa &p = r.parametrosPesquisa;
    QVERIFY(p.Sql.isEmpty());
    QCOMPARE(p.ResultField.toInt(), 1);
    QCOMPARE(p.DefaultField.toInt(), 2);
    QCOMPARE(p.DefaultOperator.toInt(), 3);
    QVERIFY(p.nomeCampoAtivo.isEmpty());
    QCOMPARE(p.Style, pgWordSearch);
    QVERIFY(!p.utilizaMultiplasSelecao);
}

// The backslash is the default escape character of LIKE in PostgreSQL, so a typed one must be
// escaped to count as text. Unescaped, "C:\\T" would look for "C:T", and a pattern ending in a
// single backslash would be rejected. The underscore in "D:\\x_" still works as a wildcard and
// matches the "y".
void TestSearchLogic::typedBackslashIsPlainText_data()
{
    QTest::addColumn<QString>("generation");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("ends with a backslash") << "quinta" << "Finalizado" << "C:\\" << QStringList{"1"};
    QTest::newRow("backslash before a letter") << "quinta" << "Contendo" << "C:\\T" << QStringList{"2"};
    QTest::newRow("backslash alone") << "quinta" << "Contendo" << "\\" << QStringList{"1", "2", "4"};
    QTest::newRow("backslash and a wildcard") << "quinta" << "Iniciado" << "D:\\x_" << QStringList{"4"};
    QTest::newRow("first generation, contains") << "primeira" << "Contendo" << "c:\\t" << QStringList{"2"};
    QTest::newRow("first generation, ends with") << "primeira" << "Finalizado" << "c:\\" << QStringList{"1"};
}

void TestSearchLogic::typedBackslashIsPlainText()
{
    QFETCH(QString, generation);
    QFETCH(QString, operador);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    // The doubled backslashes are C++ notation; the server receives single ones. Row 3 has a
    // forward slash instead, so it must not match any of the searches.
    const QString paths = "select codigo, nome from (values (1, 'C:\\'), (2, 'C:\\Temp'), (3, 'C:/Temp'),"
                          " (4, 'D:\\xy%')) v(codigo, nome)";
    if (generation == "quinta") {
        SingleSearch s(SingleSearch::Generation::Quinta);
        s.open(paths);
        s.search("nome", operador, text, SearchCase::Identico);
        QCOMPARE(sorted(columnValues(s.model(), s.query(), 0)), codes);
    } else {
        PatternSearch p;
        // PatternSearch works on a complete statement that contains the parameter itself. The
        // statement applies upper() to the name, and the lower-case input "c:\\t" still has to
        // match, so bindWordSearch must upper-case the value.
        p.query().setSql("select * from (" + paths + ") t\nwhere upper(nome) like :WordSearch");
        p.bindWordSearch(text, operador == "Contendo" ? PatternSearch::Mode::Conteudo
                                                      : PatternSearch::Mode::FinalizadoPor);
        p.reopen();
        QCOMPARE(sorted(columnValues(p.model(), p.query(), 0)), codes);
    }
}

// The order is setSql, bindWordSearch, reopen; a new value takes effect with the next reopen. The
// text "  par " finds Parafuso because the value is trimmed and upper-cased before the wildcard is
// added.
void TestSearchLogic::patternSearchBindsWordSearch()
{
    PatternSearch p;
    p.query().setSql("select codigo, nome from pesq_item\nwhere upper(nome) like :WordSearch");
    p.bindWordSearch("  par ", PatternSearch::Mode::IniciadoPor);
    p.reopen();
    QCOMPARE(columnValues(p.model(), p.query(), 0), QStringList{"1"});
    // The quotes are part of the bound value, so the text is searched for literally and finds
    // nothing instead of making the condition true.
    p.bindWordSearch("x' or '1'='1", PatternSearch::Mode::Conteudo);
    p.reopen();
    QCOMPARE(p.model().rowCount(), 0);
    p.bindWordSearch("", PatternSearch::Mode::Conteudo);
    p.reopen();
    QCOMPARE(p.model().rowCount(), 5);
}

void TestSearchLogic::patternSortAlternates()
{
    PatternSearch p;
    p.query().setSql("select codigo, nome from pesq_item\nwhere upper(nome) like :WordSearch");
    p.bindWordSearch("R", PatternSearch::Mode::Conteudo);
    p.reopen();
    QStringList firsts;
    // Repeated sorts on the same column alternate between ascending and descending. The filter "R"
    // keeps codes 1 to 4, so the first row is 1, then 4, then 1 again.
    for (int click = 0; click < 3; ++click) {
        QVERIFY(p.sortBy("codigo", {}));
        firsts << columnValues(p.model(), p.query(), 0).first();
        QCOMPARE(p.model().rowCount(), 4);   // the filter and its value stay
    }
    QCOMPARE(firsts, (QStringList{"1", "4", "1"}));
}

// A sort the server rejects does not throw here, unlike SingleSearch::sortBy. It calls the error
// callback once, returns false, restores the previous statement and reopens it, so the five rows
// remain visible.
void TestSearchLogic::patternSortFallsBack()
{
    PatternSearch p;
    // json has no ordering: the server rejects the sort.
    const QString sql = "select codigo, '{}'::json as extra from pesq_item\nwhere upper(nome) like :WordSearch";
    p.query().setSql(sql);
    p.bindWordSearch("", PatternSearch::Mode::Conteudo);
    p.reopen();
    int errors = 0;
    QVERIFY(!p.sortBy("extra", [&] { ++errors; }));
    QCOMPARE(errors, 1);
    QCOMPARE(p.query().sql(), sql);
    QCOMPARE(p.model().rowCount(), 5);
}

// confirm() returns the wanted field and remembers the row, so result() can later read other
// fields of it without a row number: row 1 is Porca, and its field 1 is 2. Fields count from 1,
// and numbers outside the statement give null, where SingleSearch::result throws for a field that
// is too high.
void TestSearchLogic::patternResultsKeepConfirmedRow()
{
    PatternSearch p;
    p.query().setSql("select codigo, nome from pesq_item order by codigo");
    p.reopen();
    QCOMPARE(p.confirm(2, 1).toString(), QString("Porca"));
    QCOMPARE(p.result(1).toLongLong(), 2);
    QVERIFY(p.result(3).isNull());
    QVERIFY(p.result(0).isNull());
}

// Supplies main(), which creates the application object and runs the tests. The class with
// Q_OBJECT is defined in this .cpp, so the generated moc code has to be included after it.
QTEST_MAIN(TestSearchLogic)
#include "tst_searchlogic.moc"
