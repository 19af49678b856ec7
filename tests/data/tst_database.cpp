// The data layer against the real server: aliases, parameter lists, typed
// binding, fields, errors, and who owns which connection.
#include "data/Database.h"
#include "base/DatabaseError.h"
#include "data/ForwardQuery.h"
#include "data/Query.h"
#include "base/ModuleError.h"
#include "base/ProgrammingError.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <libpq-fe.h>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>

using namespace consumo;
using consumo::test::TestDatabase;

// Qt Test runs the private slots in declaration order, and a slot named like another plus _data
// supplies its rows. Most tests register a Database under Data_Base and then use a Query built
// without a name, which relies on that alias. The Database is declared before the query in each of
// them, so the query is destroyed first.
class TestDatabaseLayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void aliasIgnoresCase();
    void paramList_data();
    void paramList();
    void typedBinding_data();
    void typedBinding();
    void nulInBoundTextIsRefused_data();
    void nulInBoundTextIsRefused();
    void nameBoundOnceWhateverTheCase();
    void untypedTextTakesTheColumnsType();
    void fieldsByNameIgnoreCase();
    void fieldKeepsTheResultItWasTakenFrom();
    void integersFromNumerics_data();
    void integersFromNumerics();
    void doublesFromNumbers_data();
    void doublesFromNumbers();
    void serverErrorCarriesWholeMessage();
    void forwardReading_data();
    void forwardReading();
    void forwardReadingClosedEarlyFreesTheConnection();
    void missingParameterValue();
    void attachNeverClosesTheHostsHandle();
    void ownConnectionRunsAfterConnect();
    void failingAfterConnectLeavesNoConnection();
    void connectionKeywords_data();
    void connectionKeywords();
    void ownConnectionFromAUri();
    void connectErrorsNeverCarryThePassword_data();
    void connectErrorsNeverCarryThePassword();
    void connectErrorsNeverQuoteSettings_data();
    void connectErrorsNeverQuoteSettings();
    void lostOwnConnectionIsOpenedAgain_data();
    void lostOwnConnectionIsOpenedAgain();
    void lostBorrowedConnectionIsNeverReset();
    void stoppedServerThenBackAgain();

private:
    // Created once and shared by the whole suite. Tests either borrow its open handle through
    // conn() with attach, or use connectionString() to make the layer open a connection of its
    // own. A test that would break a session must not use conn() for it, because later tests run
    // on the same handle.
    std::unique_ptr<TestDatabase> m_db;
};

// Qt Test calls this before the first test. The database is made here and not in a constructor, so
// a failure to create it is met inside the test run.
void TestDatabaseLayer::initTestCase() { m_db = std::make_unique<TestDatabase>(QStringLiteral("database")); }
void TestDatabaseLayer::cleanupTestCase() { m_db.reset(); }

void TestDatabaseLayer::aliasIgnoresCase()
{
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    // The lookup must return the address of the same live object, not merely one that compares
    // alike.
    QCOMPARE(Database::find(QStringLiteral("data_base")), &db);
    QCOMPARE(Database::find(QStringLiteral("DATA_BASE")), &db);
    Query a(QStringLiteral("data_base"));
    a.setSql(QStringLiteral("select pg_backend_pid() pid"));
    a.open();
    Query b(QStringLiteral("Data_Base"));
    b.setSql(QStringLiteral("select pg_backend_pid() pid"));
    b.open();
    // Three comparisons in one: both queries found their database through differently cased
    // aliases, the column answers to pid and PID, and the two statements ran in the same server
    // session.
    QCOMPARE(a.fieldByName(QStringLiteral("pid")).asInteger(), b.fieldByName(QStringLiteral("PID")).asInteger());
    // PQbackendPID reads the process id that libpq keeps for the attached handle. Equality shows
    // that the queries ran on the borrowed connection and that no second one was opened.
    QCOMPARE(a.fieldByName(QStringLiteral("pid")).asInteger(), qint64(PQbackendPID(m_db->conn())));
}

void TestDatabaseLayer::paramList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // Only the first equals sign separates name from value. The name is SERVER NAME and the value
    // keeps its own signs, host=a port=1, which is what lets a whole libpq connection string be a
    // parameter value.
    QTest::newRow("first = splits") << "SERVER NAME=host=a port=1\r\n" << "server name" << "host=a port=1";
    QTest::newRow("case ignored") << "Default Company=7\r\n" << "DEFAULT COMPANY" << "7";
    QTest::newRow("first of repeated wins") << "LANGUAGE=2\r\nLANGUAGE=3\r\n" << "language" << "2";
    // An empty value and a missing name both read as an empty text, so paramValue alone cannot
    // tell a caller which of the two it met.
    QTest::newRow("empty value") << "PASSWORD=\r\n" << "PASSWORD" << "";
    QTest::newRow("missing") << "A=1\r\n" << "B" << "";
}

void TestDatabaseLayer::paramList()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    // Nothing is attached and no query is opened: this exercises the parsing of the parameter text
    // alone, without the server.
    Database db(QStringLiteral("params"));
    db.setParamsText(text);
    QCOMPARE(db.paramValue(name), value);
}

void TestDatabaseLayer::typedBinding_data()
{
    QTest::addColumn<QVariant>("value");
    // The type pg_typeof must report for the bound value. An empty type means that the value has
    // none of its own, and the test then leaves pg_typeof out of the statement.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("float") << QVariant(1234.5) << "double precision" << "1234.5";
    QTest::newRow("integer") << QVariant(qint64(42)) << "bigint" << "42";
    // Text goes untyped: the server gives it the type the context needs.
    QTest::newRow("text") << QVariant(QStringLiteral("O'Brien; drop table x")) << "" << "O'Brien; drop table x";
    QTest::newRow("date") << QVariant(QDate(2026, 2, 28)) << "date" << "2026-02-28";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 50)))
                               << "timestamp without time zone" << "2026-02-28 23:59:50";
    // An invalid QVariant stands for SQL null. It reads back as an empty text, so only the isNull
    // check in the test separates it from a real empty string.
    QTest::newRow("null") << QVariant() << "" << "";
    // QDate has no year zero and counts -44 as 44 BC, which PostgreSQL writes as 0044 with a BC
    // suffix. A plain ISO rendering with a minus sign would not give this text.
    QTest::newRow("date BC") << QVariant(QDate(-44, 3, 15)) << "date" << "0044-03-15 BC";
    // A five-digit year: the text sent for a date must not assume four digits.
    QTest::newRow("date after 9999") << QVariant(QDate(10000, 1, 2)) << "date" << "10000-01-02";
    // UTC has no daylight-saving jumps, so the QDateTime can hold 00:30 even on a day when the
    // local zone skips that half hour. The clock reading must arrive digit for digit; a conversion
    // through local time could move it to another hour.
    QTest::newRow("wall clock in a local gap") << QVariant(QDateTime(QDate(2018, 11, 4), QTime(0, 30), QTimeZone::utc()))
                                                << "timestamp without time zone" << "2018-11-04 00:30:00";
    // One above the lowest 64-bit value. The lowest itself cannot be written as a plain literal,
    // since C++ reads the digits first and negates them afterwards, and 9223372036854775808 does
    // not fit a signed 64-bit integer.
    QTest::newRow("64-bit integer") << QVariant(Q_INT64_C(-9223372036854775807)) << "bigint" << "-9223372036854775807";
    // This is 2 to the 64th minus 1, about twice what bigint can hold, so the value has to travel
    // as numeric to keep its digits and its sign.
    QTest::newRow("unsigned above 64-bit signed")
        << QVariant(Q_UINT64_C(18446744073709551615)) << "numeric" << "18446744073709551615";
}

void TestDatabaseLayer::typedBinding()
{
    QFETCH(QVariant, value);
    QFETCH(QString, type);
    QFETCH(QString, text);
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    Query q;
    // In :v::text the first colon starts a parameter and the double colon is PostgreSQL's cast.
    // The parameter scan has to tell them apart, or it would look for a parameter called text.
    q.setSql(type.isEmpty() ? QStringLiteral("select :v::text texto")
                            : QStringLiteral("select pg_typeof(:v)::text tipo, :v::text texto"));
    q.paramByName(QStringLiteral("v")).setValue(value);
    q.open();
    if (!type.isEmpty())
        QCOMPARE(q.fieldByName(QStringLiteral("tipo")).asString(), type);
    QCOMPARE(q.fieldByName(QStringLiteral("texto")).asString(), text);
    // Null-ness is compared with the validity of the bound variant, so a null that arrived as an
    // empty string would fail here although the text comparison above passes.
    QCOMPARE(q.fieldByName(QStringLiteral("texto")).isNull(), !value.isValid());
}

void TestDatabaseLayer::nulInBoundTextIsRefused_data()
{
    QTest::addColumn<QVariant>("value");
    const QString withNul = QStringLiteral("AB") + QChar(0) + QStringLiteral("CD");
    QTest::newRow("text") << QVariant(withNul);
    // The explicit length of 5 matters: without it QByteArray stops at the first zero byte and
    // holds only AB, and the row would test nothing.
    QTest::newRow("bytes as text") << QVariant(QByteArray("AB\0CD", 5));
    // A zero at the very end is the case easiest to miss, since cutting the text there leaves ABC,
    // which looks complete.
    QTest::newRow("trailing") << QVariant(QStringLiteral("ABC") + QChar(0));
}

void TestDatabaseLayer::nulInBoundTextIsRefused()
{
    QFETCH(QVariant, value);
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    Query q;
    q.setSql(QStringLiteral("select :v::text texto"));
    // Refused where it is bound, whichever way it is bound.
    try {
        q.paramByName(QStringLiteral("v")).setValue(value);
        // QFAIL records the failure and returns from the test; it throws nothing, so the handler
        // below cannot swallow it.
        QFAIL("accepted by setValue");
    } catch (const ModuleError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("caractere nulo")), qPrintable(e.message()));
    }
    // setText takes a QString, so the byte array row goes through setValue only.
    if (value.typeId() == QMetaType::QString)
        QVERIFY_THROWS_EXCEPTION(ModuleError, q.paramByName(QStringLiteral("v")).setText(value.toString()));
    // Nothing was bound: the statement still lacks its value.
    QVERIFY_THROWS_EXCEPTION(ProgrammingError, q.open());
    // Nor can the statement text itself carry one.
    q.setSql(QStringLiteral("select 'AB") + QChar(0) + QStringLiteral("CD' texto"));
    // The new statement has no parameters, so the refusal can only come from the zero inside the
    // SQL text itself.
    QVERIFY_THROWS_EXCEPTION(ModuleError, q.open());
}

void TestDatabaseLayer::nameBoundOnceWhateverTheCase()
{
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    Query q;
    q.addLine(QStringLiteral("select :Codigo + 1 a,"));
    q.addLine(QStringLiteral("       :CODIGO * 2 b, case when :codigo = 0 then 'zero' else 'outro' end c"));
    // The three spellings Codigo, CODIGO and codigo, spread over two added lines, collapse into
    // one entry, and the list reports it in upper case. Code that looks a name up in paramNames
    // must therefore use upper case.
    QCOMPARE(q.paramNames(), QStringList{QStringLiteral("CODIGO")});
    // One assignment, in yet another spelling, serves all three places: 5 + 1 is 6, 5 * 2 is 10,
    // and 5 is not 0, so the case yields outro.
    q.paramByName(QStringLiteral("cOdIgO")).setDouble(5);
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("a")).asDouble(), 6.0);
    QCOMPARE(q.fieldByName(QStringLiteral("b")).asDouble(), 10.0);
    QCOMPARE(q.fieldByName(QStringLiteral("c")).asString(), QStringLiteral("outro"));
}

void TestDatabaseLayer::untypedTextTakesTheColumnsType()
{
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    Query q;
    // The value list makes x numeric, and the server infers the type of the parameter from the
    // comparison with it. Had the text been sent as type text, the statement would fail, because
    // PostgreSQL has no equality between numeric and text. The parameter name here is a digit.
    q.setSql(QStringLiteral("select x from (values (1.5::numeric), (2)) t(x) where x = :1"));
    q.paramByName(QStringLiteral("1")).setText(QStringLiteral("1.5"));
    q.open();
    QCOMPARE(q.rowCount(), 1);
    // A numeric column comes back as a double in the variant, not as text.
    QCOMPARE(q.field(0).value(), QVariant(1.5));
}

void TestDatabaseLayer::fieldsByNameIgnoreCase()
{
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    Query q;
    // The quoted alias keeps its capital D on the server, unlike codigo, which is lower case
    // already. The lookup has to ignore case in both directions: CODIGO for codigo and descrição
    // for Descrição.
    q.setSql(QStringLiteral("select 1 codigo, 'x' \"Descrição\", null::date dia, '2026-01-02'::date d2"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("CODIGO")).asInteger(), qint64(1));
    QCOMPARE(q.fieldByName(QStringLiteral("descrição")).asString(), QStringLiteral("x"));
    QVERIFY(q.fieldByName(QStringLiteral("DIA")).isNull());
    QCOMPARE(q.fieldByName(QStringLiteral("d2")).value(), QVariant(QDate(2026, 1, 2)));
    // An unknown column is a mistake in the calling code, so it raises ProgrammingError and does
    // not pass for a null field.
    QVERIFY_THROWS_EXCEPTION(ProgrammingError, q.fieldByName(QStringLiteral("nada")));
    // The result has one row, so a single step moves past it and eof turns true.
    q.next();
    QVERIFY(q.eof());
}

void TestDatabaseLayer::fieldKeepsTheResultItWasTakenFrom()
{
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    // Declared outside the block so that it outlives the query. The optional allows it to start
    // empty and be filled from inside.
    std::optional<Field> kept;
    {
        Query q;
        // With n = 1 the row is 1, ação 1 and 2026-03-05, the last being 4 March plus one day.
        // Each column depends on n, so a field that read the later result with n = 2 would show
        // it.
        q.setSql(QStringLiteral("select :n::int + 0 n, 'ação ' || :n d, '2026-03-04'::date + :n::int dia"));
        q.paramByName(QStringLiteral("n")).setInteger(1);
        q.open();
        const Field number = q.fieldByName(QStringLiteral("n"));
        const Field text = q.fieldByName(QStringLiteral("d"));
        const Field day = q.fieldByName(QStringLiteral("dia"));
        // Reopened with another value: the fields read the result they were taken from.
        q.paramByName(QStringLiteral("n")).setInteger(2);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("n")).asInteger(), qint64(2));
        QCOMPARE(number.asInteger(), qint64(1));
        QCOMPARE(text.asString(), QStringLiteral("ação 1"));
        QCOMPARE(day.value(), QVariant(QDate(2026, 3, 5)));
        // Taken from the second result, so it must read ação 2 after the query is closed, opened
        // again and finally destroyed.
        kept = q.fieldByName(QStringLiteral("d"));
        q.close();
        QVERIFY(!q.isOpen());
        QVERIFY(!number.isNull());
        QCOMPARE(number.value(), QVariant(qint64(1)));
        QCOMPARE(kept->asString(), QStringLiteral("ação 2"));
        // Taken while closed: null, and it stays so after the query opens again.
        const Field closed = q.field(0);
        q.open();
        QVERIFY(closed.isNull());
    }
    // The query is gone; the field still holds its result.
    QCOMPARE(kept->asString(), QStringLiteral("ação 2"));
}

void TestDatabaseLayer::integersFromNumerics_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<qint64>("integer");
    QTest::newRow("whole") << "902::numeric" << qint64(902);
    // A half goes up: 2.5 gives 3, where rounding to the nearest even number would give 2 and
    // cutting the fraction off would also give 2.
    QTest::newRow("fraction rounds") << "2.5::numeric" << qint64(3);
    QTest::newRow("negative fraction") << "-2.4::numeric" << qint64(-2);
    // No 64-bit integer: as for null.
    QTest::newRow("beyond the range") << "1e30::numeric" << qint64(0);
    QTest::newRow("not a number") << "'NaN'::numeric" << qint64(0);
}

void TestDatabaseLayer::integersFromNumerics()
{
    QFETCH(QString, expression);
    QFETCH(qint64, integer);
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    Query q;
    // The expression is pasted into the SQL text and not bound, so the server evaluates the cast
    // and the column really has the type the row names.
    q.setSql(QStringLiteral("select %1 n").arg(expression));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("n")).asInteger(), integer);
}

// A statement read forward only gives the rows a whole result gives, in order,
// typed alike; a failure after some rows is the server's error, and the
// connection is usable afterwards.
void TestDatabaseLayer::forwardReading_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");   // a text of the server's message, or empty
    // The series from 1 to 0 is empty, but the result still has its columns, so the names are
    // compared even without rows.
    QTest::newRow("no rows") << "select g, 'x' || g as t from generate_series(1, 0) g" << "";
    // 4294967297 is 2 to the 32nd plus 1; kept in 32 bits it would come back as 1. The second
    // column is a null, whose variant type must also agree between the two ways of reading.
    QTest::newRow("one row") << "select 4294967297::numeric as g, null::text as t" << "";
    QTest::newRow("many rows") << "select g, to_char(g, 'FM000') as t, date '2026-03-01' + g as d "
                                  "from generate_series(1, 2500) g" << "";
    // The test binds a to 40 and b to a non-ASCII letter, so g runs 41, 42, 43 and the text shows
    // that parameters are encoded alike for both kinds of query.
    QTest::newRow("parameters") << "select :a::int + g as g, :b as t from generate_series(1, 3) g" << "";
    // For g = 1 and 2 the server computes 10 / 2 = 5 and 10 / 1 = 10; at g = 3 the divisor is 0. A
    // forward reader has handed out two rows by then.
    QTest::newRow("failure after two rows") << "select 10 / (3 - g) as g from generate_series(1, 5) g"
                                            << "division by zero";
}

void TestDatabaseLayer::forwardReading()
{
    QFETCH(QString, sql);
    QFETCH(QString, error);
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    // Runs the row's statement through whichever query type it is given and returns one line of
    // column names followed by one line per row. The query is a temporary that dies at the end of
    // the calling statement, so the first has let go of the connection before the second starts.
    const auto rows = [&](auto &&q, QString *failure) {
        // q is a reference, so its type must be decayed first; compared as it stands it would
        // never equal ForwardQuery.
        constexpr bool isForward = std::is_same_v<std::decay_t<decltype(q)>, ForwardQuery>;
        q.setSql(sql);
        // paramNames holds upper case names, hence A here, while paramByName accepts any case.
        if (q.paramNames().contains(QStringLiteral("A"))) {
            q.paramByName(QStringLiteral("a")).setInteger(40);
            q.paramByName(QStringLiteral("b")).setText(QStringLiteral("ç"));
        }
        QStringList out;
        try {
            q.open();
            // The line of names starts with a tag for the query type, which shows later that each
            // list came from the intended branch.
            QStringList names{isForward ? QStringLiteral("forward") : QStringLiteral("whole")};
            for (int c = 0; c < q.fieldCount(); ++c)
                names << q.fieldName(c);
            out << names.join(QLatin1Char(','));
            for (; !q.eof(); q.next()) {
                QStringList cells;
                // Each cell carries the variant's type id beside its text, so a value that looks
                // the same but came back as another type, say 5 as a double instead of an integer,
                // makes the lists differ.
                for (int c = 0; c < q.fieldCount(); ++c)
                    cells << q.field(c).value().toString() + QLatin1Char(':') + QString::number(q.field(c).value().typeId());
                out << cells.join(QLatin1Char('|'));
            }
        } catch (const DatabaseError &e) {
            *failure = e.message();
        }
        // On failure the lines gathered so far are still returned. The error may come from open or
        // from a later next, and the try covers both.
        return out;
    };
    QString wholeFailure;
    QString forwardFailure;
    const QStringList whole = rows(Query(), &wholeFailure);
    const QStringList forward = rows(ForwardQuery(), &forwardFailure);
    QVERIFY2(forwardFailure.contains(error), qPrintable(forwardFailure));
    // Needed besides the check above: every text contains the empty string, so an unexpected error
    // in a row that expects none would pass that one.
    QCOMPARE(forwardFailure.isEmpty(), error.isEmpty());
    QCOMPARE(wholeFailure, forwardFailure);
    if (error.isEmpty()) {
        QVERIFY(forward.first().startsWith(QStringLiteral("forward,")));
        QVERIFY(whole.first().startsWith(QStringLiteral("whole,")));
        // Drops the tag before the first comma, which differs on purpose, and compares the column
        // names.
        QCOMPARE(forward.first().section(QLatin1Char(','), 1), whole.first().section(QLatin1Char(','), 1));
        QCOMPARE(forward.mid(1), whole.mid(1));
    } else {
        QCOMPARE(forward.size(), 3);   // the names and the two rows before the failure
    }
    // A connection with unread results refuses another command in libpq, so this plain statement
    // shows that both readers, the failed one included, left nothing pending.
    Query after;
    after.setSql(QStringLiteral("select 7"));
    after.open();
    QCOMPARE(after.field(0).asInteger(), qint64(7));
}

void TestDatabaseLayer::forwardReadingClosedEarlyFreesTheConnection()
{
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    {
        ForwardQuery q;
        // Rows made one at a time, so the server would send them all unless asked to stop.
        q.setSql(QStringLiteral("with recursive r(g) as (select 1 union all select g + 1 from r where g < 100000000) "
                                "select g from r"));
        // open already stands on the first row, so the value 1 is readable before any call to
        // next.
        q.open();
        QCOMPARE(q.field(0).asInteger(), qint64(1));
        q.next();
        QCOMPARE(q.field(0).asInteger(), qint64(2));
        // Close comes after two of a hundred million rows. The connection has to be freed without
        // reading the rest, and the open that follows on the same connection starts again from 1.
        q.close();
        QVERIFY(!q.isOpen());
        q.open();
        QCOMPARE(q.field(0).asInteger(), qint64(1));
    }   // going away while rows are still coming
    // Runs after the destructor has ended a reading in progress, the second way of leaving early;
    // the explicit close was the first.
    Query after;
    after.setSql(QStringLiteral("select 8"));
    after.open();
    QCOMPARE(after.field(0).asInteger(), qint64(8));
}

void TestDatabaseLayer::doublesFromNumbers_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("number");
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("numeric") << "-2.5::numeric" << -2.5;
    QTest::newRow("double") << "1e308::float8" << 1e308;
    // Null is the one row where zero is expected without a zero on the server; a caller that must
    // tell them apart has to ask isNull.
    QTest::newRow("null") << "null::numeric" << 0.0;
    QTest::newRow("numeric not a number") << "'NaN'::numeric" << nan;
    QTest::newRow("numeric infinity") << "'Infinity'::numeric" << infinity;
    QTest::newRow("numeric minus infinity") << "'-Infinity'::numeric" << -infinity;
    QTest::newRow("double not a number") << "'NaN'::float8" << nan;
    QTest::newRow("double infinity") << "'Infinity'::float8" << infinity;
    QTest::newRow("double minus infinity") << "'-Infinity'::float8" << -infinity;
}

// A value that is not a number is not read as zero.
void TestDatabaseLayer::doublesFromNumbers()
{
    QFETCH(QString, expression);
    QFETCH(double, number);
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    Query q;
    q.setSql(QStringLiteral("select %1 n").arg(expression));
    q.open();
    const double read = q.fieldByName(QStringLiteral("n")).asDouble();
    // NaN is not equal to itself, so it is recognized with isnan and not by comparison.
    if (std::isnan(number))
        QVERIFY2(std::isnan(read), qPrintable(QString::number(read)));
    else
        QCOMPARE(read, number);
    // The same value reaches the writers through the field's variant.
    const QVariant value = q.fieldByName(QStringLiteral("n")).value();
    // The null row is left out here: its variant is null, and only asDouble turns it into 0.
    if (std::isnan(number))
        QVERIFY(std::isnan(value.toDouble()));
    else if (!value.isNull())
        QCOMPARE(value.toDouble(), number);
}

void TestDatabaseLayer::serverErrorCarriesWholeMessage()
{
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    Query q;
    q.setSql(QStringLiteral("select 1 from tabela_que_nao_existe where a = :a"));
    q.paramByName(QStringLiteral("a")).setDouble(1);
    try {
        q.open();
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("tabela_que_nao_existe")), qPrintable(e.message()));
        // The line that gives the error's position is translated with the messages, so the English
        // and Portuguese forms both count.
        QVERIFY(e.message().contains(QStringLiteral("LINE 1")) || e.message().contains(QStringLiteral("LINHA 1")));
        // 42P01 is PostgreSQL's code for an undefined table. Unlike the message it does not change
        // with the language.
        QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
    }
    // The connection is still usable afterwards.
    q.setSql(QStringLiteral("select 1 um"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("um")).asInteger(), qint64(1));
}

void TestDatabaseLayer::missingParameterValue()
{
    Database db(QStringLiteral("Data_Base"));
    db.attach(m_db->conn());
    Query q;
    q.setSql(QStringLiteral("select :a"));
    // The missing value is reported as ProgrammingError, not as a DatabaseError from the server.
    QVERIFY_THROWS_EXCEPTION(ProgrammingError, q.open());
    // Asking for a name the statement does not contain throws; it does not add a parameter.
    QVERIFY_THROWS_EXCEPTION(ProgrammingError, q.paramByName(QStringLiteral("b")));
}

void TestDatabaseLayer::attachNeverClosesTheHostsHandle()
{
    {
        Database db(QStringLiteral("Data_Base"));
        // Goes through the three ways of letting a borrowed handle go: detach, close, and
        // destruction while still attached at the end of the block.
        db.attach(m_db->conn());
        db.detach();
        db.attach(m_db->conn());
        db.close();
        db.attach(m_db->conn());
    }
    QCOMPARE(PQstatus(m_db->conn()), CONNECTION_OK);
    // PQstatus only tells what the client last knew. A statement that returns 7 proves that the
    // session itself is still there.
    QCOMPARE(TestDatabase::scalar(m_db->conn(), QStringLiteral("select 7")), QStringLiteral("7"));
}

void TestDatabaseLayer::ownConnectionRunsAfterConnect()
{
    Database db(QStringLiteral("Data_Base"));
    db.setParamsText(QStringLiteral("SERVER NAME=%1\r\n").arg(m_db->connectionString()));
    int calls = 0;
    // The handler receives the Database whose connection was just opened and may use its raw
    // handle. Here it leaves a mark in the session that the statement can read back.
    db.setAfterConnect([&](Database &d) {
        ++calls;
        QCOMPARE(&d, &db);
        // The last argument false makes the setting last for the session; with true it would end
        // with the transaction and the query would not see it.
        TestDatabase::exec(d.handle(), QStringLiteral("select set_config('consumo.teste', 'sim', false)"));
    });
    Query q;
    q.setSql(QStringLiteral("select current_setting('consumo.teste') v"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("v")).asString(), QStringLiteral("sim"));
    // A second open reuses the connection, so the handler has still run only once.
    q.open();
    QCOMPARE(calls, 1);
    QVERIFY(db.isConnected());
    QVERIFY(!db.isAttached());
}

void TestDatabaseLayer::failingAfterConnectLeavesNoConnection()
{
    Database db(QStringLiteral("Data_Base"));
    db.setParamsText(QStringLiteral("SERVER NAME=%1\r\n").arg(m_db->connectionString()));
    db.setAfterConnect([](Database &d) { TestDatabase::exec(d.handle(), QStringLiteral("select 1/0")); });
    Query q;
    q.setSql(QStringLiteral("select 1"));
    QVERIFY_THROWS_EXCEPTION(std::exception, q.open());
    // The server accepted the connection, but its preparation failed. Keeping it would let the
    // next statement run in a half-prepared session, so it must be gone.
    QVERIFY(!db.isConnected());
}

void TestDatabaseLayer::connectionKeywords_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("keywords");
    // A server name without an equals sign or a URI scheme becomes a libpq service. The password
    // keeps its blank and its quote unescaped, because each keyword and value travel as a separate
    // pair.
    QTest::newRow("service name") << "SERVER NAME=erp\r\nUSER NAME=ana\r\nPASSWORD=x y'z\r\n"
                                  << QStringList{"service=erp", "user=ana", "password=x y'z"};
    // A value with an equals sign goes whole into dbname, a keyword whose value libpq can expand
    // as a connection string.
    QTest::newRow("connection string") << "SERVER NAME=host=a dbname=b\r\n"
                                       << QStringList{"dbname=host=a dbname=b"};
    // Order matters: when libpq expands dbname, keywords that come later override what the URI
    // says, so the login has to follow it.
    QTest::newRow("URI, login after it") << "SERVER NAME=postgresql://h/db\r\nUSER NAME=ana\r\nPASSWORD=p\r\n"
                                         << QStringList{"dbname=postgresql://h/db", "user=ana", "password=p"};
    // Parameters with no counterpart in libpq are left out, and absent ones add no empty keywords.
    QTest::newRow("nothing given") << "NET PROTOCOL=TNS\r\n" << QStringList{};
}

void TestDatabaseLayer::connectionKeywords()
{
    QFETCH(QString, params);
    QFETCH(QStringList, keywords);
    Database db(QStringLiteral("params"));
    db.setParamsText(params);
    QStringList got;
    // The pairs hold UTF-8 bytes. The lists are compared in order, so a login placed before dbname
    // would fail.
    for (const auto &[keyword, value] : db.connectionKeywords())
        got << QString::fromUtf8(keyword) + QLatin1Char('=') + QString::fromUtf8(value);
    QCOMPARE(got, keywords);
}

void TestDatabaseLayer::ownConnectionFromAUri()
{
    Database db(QStringLiteral("Data_Base"));
    // A URI without a host uses libpq's default. The percent sign in the password is followed by
    // letters that are no hexadecimal code, which would make a URI malformed; connecting shows
    // that the password is passed beside the URI and not pasted into it.
    db.setParamsText(QStringLiteral("SERVER NAME=postgresql:///%1\r\nUSER NAME=%2\r\nPASSWORD=S3cr%ZZetPw\r\n")
                         .arg(m_db->name(), m_db->scalar(QStringLiteral("select session_user"))));
    Query q;
    q.setSql(QStringLiteral("select current_database() banco"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("banco")).asString(), m_db->name());
    QVERIFY(db.isConnected() && !db.isAttached());
}

void TestDatabaseLayer::connectErrorsNeverCarryThePassword_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("malformed URI") << "postgresql:///banco?%ZZ=1";
    QTest::newRow("bad percent token in the host") << "postgresql://%ZZ/banco";
    // The only row here that is well formed; it fails when connecting, while the others fail as
    // libpq parses the text, so both sources of messages are covered.
    QTest::newRow("no such database") << "postgresql:///banco_que_nao_existe";
    QTest::newRow("malformed connection string") << "host='a";
}

void TestDatabaseLayer::connectErrorsNeverCarryThePassword()
{
    QFETCH(QString, server);
    const QString password = QStringLiteral("S3cr%ZZetPw");
    Database db(QStringLiteral("Data_Base"));
    db.setParamsText(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=ana\r\nPASSWORD=%2\r\n").arg(server, password));
    Query q;
    q.setSql(QStringLiteral("select 1"));
    try {
        q.open();
        QFAIL("connected");
    } catch (const DatabaseError &e) {
        // The message must still say something, or an empty one would pass the next check.
        QVERIFY(!e.message().isEmpty());
        // Looks for the beginning of the password only, so a message that quotes just a part of it
        // is caught too.
        QVERIFY2(!e.message().contains(QStringLiteral("S3cr")), qPrintable(e.message()));
    }
    QVERIFY(!db.isConnected());
}

QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_database.moc"

namespace {

// Ends a session from another one, as an administrator or a server shutdown
// would.
void terminate(TestDatabase &db, PGconn *victim)
{
    // The order comes from a second session, and the victim's handle is only asked for its process
    // id, so its client side learns nothing yet. The 10000 makes the server wait up to ten seconds
    // for the process to end; without that wait the next statement could still find it alive.
    TestDatabase::exec(db.connect().get(),
                       QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(PQbackendPID(victim)));
}

// Runs one statement on the Data_Base alias and returns the error text, or an empty text when it
// succeeds. state is written only on a DatabaseError, and other exceptions pass through to the
// test.
QString failureOf(const QString &sql, QString *state = nullptr)
{
    Query q;
    q.setSql(sql);
    try {
        q.open();
    } catch (const DatabaseError &e) {
        if (state)
            *state = e.sqlState();
        return e.message();
    }
    return QString();
}

// Besides returning the process id, this makes the layer connect if it has no connection yet, so
// tests use it both to open the first session and to see whether a later one is new.
qint64 backendPid()
{
    Query q;
    q.setSql(QStringLiteral("select pg_backend_pid() pid"));
    q.open();
    return q.fieldByName(QStringLiteral("pid")).asInteger();
}

// The opening shared by both lost-connection messages. It stops in mid-sentence: the tests add
// esta sessão for the layer's own connection or a sessão do sistema for the host's.
const QString kLost = QStringLiteral("A conexão com o banco de dados caiu: o servidor foi parado ou encerrou ");

} // namespace

void TestDatabaseLayer::connectErrorsNeverQuoteSettings_data()
{
    // Each server text has a marked word where a user's slip could put a password. In the first
    // row the unescaped slash ends the host part of the URI, so libpq takes relatorios for the
    // host and the word after the colon for the port.
    QTest::addColumn<QString>("server");
    // Checked so that a message cannot pass by merely staying silent: it still has to name the
    // option or say what went wrong.
    QTest::addColumn<QString>("said");     // in our message
    QTest::addColumn<QString>("secret");   // never in it
    // libpq quotes the value it refused: "invalid integer value "..." for
    // connection option "port"".
    QTest::newRow("password after a slash becomes the port")
        << "postgresql://relatorios:Segredo2026/x@db.example/erp" << "o valor da opção \"port\"" << "Segredo2026";
    QTest::newRow("bad sslmode in a keyword string") << "dbname=x sslmode=Segredo2026" << "o valor da opção \"sslmode\""
                                                     << "Segredo2026";
    QTest::newRow("bad port in a keyword string") << "dbname=x port=Segredo2026" << "o valor da opção \"port\""
                                                  << "Segredo2026";
    QTest::newRow("unknown service") << "service=Segredo2026" << "não é válido" << "Segredo2026";
    // A URI's host or name may be a piece of its password: never quoted.
    QTest::newRow("password after an at sign becomes the database") << "postgresql:///Segredo2026@x" << "Detalhe (libpq)"
                                                                    << "Segredo2026";
}

void TestDatabaseLayer::connectErrorsNeverQuoteSettings()
{
    QFETCH(QString, server);
    QFETCH(QString, said);
    QFETCH(QString, secret);
    Database db(QStringLiteral("Data_Base"));
    db.setParamsText(QStringLiteral("SERVER NAME=%1\r\n").arg(server));
    QString state;
    // If the statement succeeded the message would be empty, and the first check below would fail.
    const QString message = failureOf(QStringLiteral("select 1"), &state);
    QVERIFY2(message.startsWith(QStringLiteral("Não foi possível conectar ao banco de dados")), qPrintable(message));
    QVERIFY2(message.contains(said), qPrintable(message));
    QVERIFY2(!message.contains(secret), qPrintable(message));
    // libpq indents its continuation lines with tabs; the text shown to the user must not carry
    // them over.
    QVERIFY2(!message.contains(QLatin1Char('\t')), qPrintable(message));
    // 08001 is the standard SQLSTATE for a connection that could not be established, as opposed to
    // 08006 for one that was lost.
    QCOMPARE(state, QStringLiteral("08001"));
}

void TestDatabaseLayer::lostOwnConnectionIsOpenedAgain_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("whole result") << false;
    QTest::newRow("rows read forward") << true;
}

// A connection the layer opened itself, ended by the server: the statement
// fails with what happened and what to do, and the next one runs on a new
// connection, prepared again by the after-connect handler.
void TestDatabaseLayer::lostOwnConnectionIsOpenedAgain()
{
    QFETCH(bool, streamed);
    Database db(QStringLiteral("Data_Base"));
    db.setParamsText(QStringLiteral("SERVER NAME=%1\r\n").arg(m_db->connectionString()));
    int prepared = 0;
    db.setAfterConnect([&](Database &) { ++prepared; });
    // The first statement opens the connection, so the handler has run once by the time the
    // session is ended.
    const qint64 first = backendPid();
    QCOMPARE(prepared, 1);
    terminate(*m_db, db.handle());
    QString message;
    QString state;
    // Only open is inside the try: a forward reader must report the loss there, before any row is
    // asked for.
    if (streamed) {
        ForwardQuery q;
        q.setSql(QStringLiteral("select generate_series(1, 10) n"));
        try {
            q.open();
        } catch (const DatabaseError &e) {
            message = e.message();
            state = e.sqlState();
        }
    } else {
        message = failureOf(QStringLiteral("select 1"), &state);
    }
    QVERIFY2(message.startsWith(kLost + QStringLiteral("esta sessão. Quando o servidor voltar, tente de novo: o módulo "
                                                       "abre uma nova conexão sozinho.\nDetalhe (libpq): ")),
             qPrintable(message));
    QVERIFY2(!message.contains(QLatin1Char('\t')), qPrintable(message));
    // 08006 is the standard SQLSTATE for a connection failure.
    QCOMPARE(state, QStringLiteral("08006"));
    // The failed statement was reported and not silently repeated; it is this next one that opens
    // the new session. The count of 2 below shows that the handler ran once for each connection.
    const qint64 second = backendPid();
    QVERIFY(second != first);
    QCOMPARE(prepared, 2);
}

// The host's connection, lost: never reset here (its session is the host's);
// every statement says so without a word to the server, until the host
// reconnects its handle, and then the next one runs.
void TestDatabaseLayer::lostBorrowedConnectionIsNeverReset()
{
    // A separate connection plays the host, because ending the shared one would take it from the
    // other tests. It is declared before the Database, so it outlives the attachment.
    PgConnection host = m_db->connect();
    Database db(QStringLiteral("Data_Base"));
    db.attach(host.get());
    const qint64 first = backendPid();
    terminate(*m_db, host.get());
    const QString hostAdvice = QStringLiteral("a sessão do sistema. A conexão é a do sistema (ERP), que o módulo não reabre "
                                              "por conta própria: quando o servidor voltar, reconecte-se no sistema");
    const QString once = failureOf(QStringLiteral("select 1"));
    QVERIFY2(once.startsWith(kLost + hostAdvice), qPrintable(once));
    QVERIFY2(once.contains(QStringLiteral("Detalhe (libpq): ")), qPrintable(once));
    const QString again = failureOf(QStringLiteral("select 1"));
    // Sent over a dead handle, a statement makes libpq answer that there is no connection to the
    // server. Its absence, with the same advice as before, shows that the layer remembers the loss
    // and does not try again.
    QVERIFY2(again.startsWith(kLost + hostAdvice) && !again.contains(QStringLiteral("no connection")), qPrintable(again));
    QCOMPARE(PQstatus(host.get()), CONNECTION_BAD);   // untouched by the layer
    QVERIFY(db.isAttached());
    // PQreset reconnects within the same PGconn, so the pointer given to attach stays valid and
    // the Database needs no new attach.
    PQreset(host.get());                              // the host reconnects
    QCOMPARE(PQstatus(host.get()), CONNECTION_OK);
    QVERIFY(backendPid() != first);
}

// A real server stopped under an open connection of the layer's own, then
// started again: the statement in between says what happened, a statement
// while it is down says it cannot connect, and the first one after works.
void TestDatabaseLayer::stoppedServerThenBackAgain()
{
    const QString script = qEnvironmentVariable("CONSUMO_SOURCE_DIR") + QStringLiteral("/scripts/pg-cluster.sh");
    // The folder is removed when this object is destroyed. It is declared before the scope guard,
    // so the server is stopped before its files go.
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/consumo-parado-XXXXXX"));
    QVERIFY(base.isValid());
    // The server runs as its own system user when the suite runs as root.
    QVERIFY(QFile::setPermissions(base.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    const QString folder = base.filePath(QStringLiteral("pg"));
    // Runs the cluster script with a command and the data folder, waiting up to three minutes, and
    // prints the script's error output when it reports failure.
    const auto cluster = [&](const QString &command) {
        QProcess p;
        p.start(QStringLiteral("bash"), {script, command, folder});
        if (!p.waitForFinished(180000) || p.exitCode() != 0)
            qWarning("pg-cluster.sh %s: %s", qPrintable(command), p.readAllStandardError().constData());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    QVERIFY(cluster(QStringLiteral("start")));
    // A failed QVERIFY returns from the test at once; the guard still stops the server then.
    const auto stop = qScopeGuard([&] { cluster(QStringLiteral("stop")); });
    Database db(QStringLiteral("Data_Base"));
    // A host that begins with a slash is, for libpq, the directory of a Unix socket, and the port
    // is part of the socket's name. This keeps the test on its own server.
    db.setParamsText(QStringLiteral("SERVER NAME=host=%1 port=5439 dbname=postgres user=postgres\r\n").arg(folder));
    QVERIFY(backendPid() > 0);

    QVERIFY(cluster(QStringLiteral("stop")));
    // The layer still holds the connection from before the stop, so this statement discovers the
    // loss.
    const QString lost = failureOf(QStringLiteral("select 1"));
    QVERIFY2(lost.startsWith(kLost + QStringLiteral("esta sessão.")), qPrintable(lost));
    QVERIFY2(!lost.contains(QLatin1Char('\t')), qPrintable(lost));
    // The lost connection has been given up by now, so this one tries to open another and reports
    // that the server cannot be reached, a different message from the one before.
    const QString down = failureOf(QStringLiteral("select 1"));
    QVERIFY2(down.startsWith(QStringLiteral("Não foi possível conectar ao banco de dados: confira se o servidor está no ar")),
             qPrintable(down));

    QVERIFY(cluster(QStringLiteral("start")));
    // The same Database, with nothing set again, connects once the server is back.
    QVERIFY(backendPid() > 0);
}
