/*
 * Checks how NamedParameters::parse turns :name placeholders into PostgreSQL's numbered $1, $2
 * form. Each row gives a statement, the text expected back and the list of names, where the name
 * at index 0 belongs to $1. Names come back in upper case, and a repeated name keeps its first
 * number. Most rows guard the places where a colon is no placeholder and the text must stay as it
 * is.
 */
#include "data/NamedParameters.h"

#include <QTest>

using consumo::NamedParameters;

class TestNamedParameters : public QObject {
    Q_OBJECT
private slots:
    void rewrite_data();
    void rewrite();
};

void TestNamedParameters::rewrite_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("plain") << "select :a, :b" << "select $1, $2" << QStringList{"A", "B"};
    QTest::newRow("same name, any case, one number")
        << "where x = :Codigo or y = :CODIGO or z = :codigo" << "where x = $1 or y = $1 or z = $1"
        << QStringList{"CODIGO"};
    QTest::newRow("numeric name") << "where k = :1" << "where k = $1" << QStringList{"1"};
    QTest::newRow("string literal") << "select ':a', :b" << "select ':a', $1" << QStringList{"B"};
    QTest::newRow("doubled quote in literal") << "select 'it''s :a', :b" << "select 'it''s :a', $1"
                                              << QStringList{"B"};
    // The backslash escapes the quote, so the literal runs on past :a.
    QTest::newRow("E string with escaped quote") << "select E'\\' :a', :b" << "select E'\\' :a', $1"
                                                 << QStringList{"B"};
    QTest::newRow("quoted identifier") << "select \"x:a\" from t where c = :b"
                                       << "select \"x:a\" from t where c = $1" << QStringList{"B"};
    QTest::newRow("line comment") << "select 1 -- :a\n, :b" << "select 1 -- :a\n, $1" << QStringList{"B"};
    QTest::newRow("block comment, nested") << "select /* :a /* :b */ :c */ :d"
                                           << "select /* :a /* :b */ :c */ $1" << QStringList{"D"};
    QTest::newRow("cast") << "select :a::numeric, x::text" << "select $1::numeric, x::text"
                          << QStringList{"A"};
    QTest::newRow("dollar quoted body") << "do $$ begin x := :a; end $$; select :b"
                                        << "do $$ begin x := :a; end $$; select $1" << QStringList{"B"};
    QTest::newRow("tagged dollar quote") << "select $f$ :a $f$, :b" << "select $f$ :a $f$, $1"
                                         << QStringList{"B"};
    QTest::newRow("lone colon") << "select a[1 : 2], ': '" << "select a[1 : 2], ': '" << QStringList{};
    // An open literal runs to the end of the text and raises no error.
    QTest::newRow("unterminated literal") << "select ':a" << "select ':a" << QStringList{};
    QTest::newRow("placeholder not glued to a keyword") << "where d between:ini and:fim"
                                                         << "where d between $1 and $2" << QStringList{"INI", "FIM"};
    // The e belongs to the name :e, so the literal after it is an ordinary one, '\', where the
    // backslash escapes nothing. Read as an E string, it would swallow :b.
    QTest::newRow("E only starts a literal at a token start") << "select :e'\\' :b --'"
                                                              << "select $1'\\' $2 --'" << QStringList{"E", "B"};
    // A name may contain $, so t$$ is a name and :z is replaced, with a space added to keep $1
    // apart from it. The next $$ stands alone and opens a quoted body that hides :w.
    QTest::newRow("$$ after a name is no dollar quote") << "select t$$:z $$ :w $$"
                                                        << "select t$$ $1 $$ :w $$" << QStringList{"Z"};
    // Upper-casing must cover letters outside ASCII: í becomes Í.
    QTest::newRow("accented name") << "select :período" << "select $1" << QStringList{"PERÍODO"};
}

void TestNamedParameters::rewrite()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    const NamedParameters p = NamedParameters::parse(sql);
    QCOMPARE(p.text, text);
    QCOMPARE(p.names, names);
}

QTEST_APPLESS_MAIN(TestNamedParameters)
#include "tst_namedparameters.moc"
