// The data layer on the host's session, whatever DateStyle and client encoding
// the host has set: dates and texts read back and are sent as they are, and the
// host's settings stay as the host left them.
#include "data/Database.h"
#include "base/DatabaseError.h"
#include "data/Query.h"
#include "support/TestDatabase.h"

#include <QTest>
#include <QTimeZone>
#include <libpq-fe.h>
#include <memory>

using namespace consumo;
using consumo::test::TestDatabase;

namespace {
// The first word sets how dates are printed, the second the order of day and month. In the SQL and
// Postgres styles, YMD prints the month first, as MDY does. German is given without an order.
const QStringList kDateStyles{QStringLiteral("ISO, DMY"), QStringLiteral("ISO, MDY"), QStringLiteral("SQL, DMY"),
                              QStringLiteral("SQL, MDY"), QStringLiteral("SQL, YMD"), QStringLiteral("German"),
                              QStringLiteral("Postgres, DMY"), QStringLiteral("Postgres, MDY"),
                              QStringLiteral("Postgres, YMD")};

// UTC has no daylight saving gaps, so each date and time stays valid and unchanged. As a local
// time in São Paulo, 2018-11-04 00:30 does not exist.
QDateTime wallClock(QDate date, QTime time) { return QDateTime(date, time, QTimeZone::utc()); }
} // namespace

// All tests share one connection, owned by m_db and attached to m_alias. A test first plays the
// host by changing a session setting through setHost, then works through Query objects. The two
// reading tests finally ask libpq whether the setting is still the one the host chose. Because
// settings live as long as the session, init puts them back before each data row.
class TestHostSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void datesReadUnderEveryDateStyle_data();
    void datesReadUnderEveryDateStyle();
    void datesBoundUnderEveryDateStyle_data();
    void datesBoundUnderEveryDateStyle();
    void textUnderEveryClientEncoding_data();
    void textUnderEveryClientEncoding();
    void textTheEncodingCannotCarryIsRefused();

private:
    void setHost(const QString &setting, const QString &value);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Database> m_alias;
};

void TestHostSettings::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(QStringLiteral("hostsettings"));
    // This runs before any setting is changed. The table gives accented values and an accented
    // column name, the function an accented server message. The unaccented AGUA row is there so
    // that a search for ÁGUA must tell the two apart.
    m_db->exec(QStringLiteral(
        "create table public.produto (codigo integer, nome text, \"Descrição\" text);"
        "insert into public.produto values (1, 'ÁGUA SANITÁRIA', 'Limpeza'), (2, 'AGUA', 'Outros');"
        "create function public.falha_acentuada(x bigint) returns integer language plpgsql as"
        " $$ begin raise exception 'Operação não permitida (%)', x; end $$;"));
    m_alias = std::make_unique<Database>(QStringLiteral("Data_Base"));
    m_alias->attach(m_db->conn());
    // The zone rules the tests rely on are really in force when asked for.
    if (qgetenv("TZ") == "America/Sao_Paulo")
        QVERIFY2(!QDateTime(QDate(2018, 11, 4), QTime(0, 30)).isValid(), "time zone data missing");
}

void TestHostSettings::cleanupTestCase()
{
    // The alias holds a connection that comes from m_db, so it goes first.
    m_alias.reset();
    m_db.reset();
}

// Without this, the style, encoding or zone of one data row would carry over to the next, as the
// connection is the same.
void TestHostSettings::init() { m_db->exec(QStringLiteral("reset DateStyle; reset client_encoding; reset TimeZone")); }

void TestHostSettings::setHost(const QString &setting, const QString &value)
{
    // The quotes make "ISO, DMY" a single value, comma included.
    m_db->exec(QStringLiteral("set %1 = '%2'").arg(setting, value));
}

void TestHostSettings::datesReadUnderEveryDateStyle_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("value");   // what Field::value() gives

    struct Case {
        const char *name;
        const char *expression;
        QVariant value;
    };
    // QDate has no year 0, so -44 means 44 BC. QTime stops at milliseconds, so .123456 is expected
    // as 123. The zoned values are expected in São Paulo time: 10:20:30.5 UTC less three hours is
    // 07:20:30.5, and in 1900 the local mean time was 3:06:28 behind UTC, which turns midnight
    // into 20:53:32 of the day before.
    const QList<Case> cases{
        {"date", "date '2024-01-31'", QDate(2024, 1, 31)},
        {"date without a local midnight", "date '2018-11-04'", QDate(2018, 11, 4)},
        {"date BC", "date '0044-03-15 BC'", QDate(-44, 3, 15)},
        {"date after 9999", "date '10000-01-02'", QDate(10000, 1, 2)},
        {"timestamp", "timestamp '2024-01-31 10:20:30.123456'", wallClock({2024, 1, 31}, {10, 20, 30, 123})},
        {"timestamp in a local gap", "timestamp '2018-11-04 00:30'", wallClock({2018, 11, 4}, {0, 30})},
        {"timestamp BC", "timestamp '0044-03-15 10:20:30 BC'", wallClock({-44, 3, 15}, {10, 20, 30})},
        {"timestamp after 9999", "timestamp '10000-01-02 03:04:05'", wallClock({10000, 1, 2}, {3, 4, 5})},
        // With a zone, the wall clock of the session's time zone.
        {"timestamptz", "timestamptz '2024-01-31 10:20:30.5+00'", wallClock({2024, 1, 31}, {7, 20, 30, 500})},
        {"timestamptz in local mean time", "timestamptz '1900-01-01 00:00+00'", wallClock({1899, 12, 31}, {20, 53, 32})},
        {"infinity", "'infinity'::timestamp", QStringLiteral("infinity")},
        {"minus infinity", "'-infinity'::date", QStringLiteral("-infinity")},
        {"null", "null::timestamp", QVariant()},
    };
    // Each of the 13 values is read under each of the 9 styles, 117 rows in all. The style is part
    // of the row name, so a failure tells which pair broke.
    for (const QString &style : kDateStyles)
        for (const Case &c : cases)
            QTest::addRow("%s, %s", qPrintable(style), c.name) << style << QString::fromLatin1(c.expression) << c.value;
}

void TestHostSettings::datesReadUnderEveryDateStyle()
{
    QFETCH(QString, style);
    QFETCH(QString, expression);
    QFETCH(QVariant, value);
    setHost(QStringLiteral("DateStyle"), style);
    // The expected values of the timestamptz cases are wall clocks of this zone, so the session
    // must not depend on the server's default.
    setHost(QStringLiteral("TimeZone"), QStringLiteral("America/Sao_Paulo"));
    Query q;
    q.setSql(QStringLiteral("select %1 v").arg(expression));
    q.open();
    const Field f = q.fieldByName(QStringLiteral("v"));
    const QVariant read = f.value();
    // The type is checked first because it selects the branch below: a date must not arrive as a
    // date-time, infinity arrives as a string, and null as a QVariant without a type.
    QCOMPARE(read.typeId(), value.typeId());
    QCOMPARE(read.isNull(), value.isNull());
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime expected = value.toDateTime();
        const QDateTime got = read.toDateTime();
        QVERIFY(got.isValid());
        QCOMPARE(got.date(), expected.date());
        QCOMPARE(got.time(), expected.time());
        QCOMPARE(got.timeSpec(), Qt::UTC);   // a wall clock, out of the local zone's rules
        QCOMPARE(f.asDateTime(), got);
        QCOMPARE(f.asDate(), expected.date());
    } else if (value.typeId() == QMetaType::QDate) {
        QCOMPARE(read.toDate(), value.toDate());
        // A plain date read as a date-time is midnight of that day. For 2018-11-04 São Paulo has
        // no such local time, so the result must not follow the local zone's rules.
        QVERIFY(f.asDateTime().isValid());
        QCOMPARE(f.asDateTime().date(), value.toDate());
        QCOMPARE(f.asDateTime().time(), QTime(0, 0));
        QCOMPARE(f.asDate(), value.toDate());
    } else {
        // Infinite and null values have no date.
        QCOMPARE(read, value);
        QVERIFY(!f.asDateTime().isValid());
        QVERIFY(!f.asDate().isValid());
    }
    // The server reports the style together with an order, also for German, which was set without
    // one. Only the part before the comma is compared.
    QCOMPARE(QString::fromLatin1(PQparameterStatus(m_db->conn(), "DateStyle")).section(QLatin1Char(','), 0, 0),
             style.section(QLatin1Char(','), 0, 0));
}

void TestHostSettings::datesBoundUnderEveryDateStyle_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("literal");
    struct Case {
        const char *name;
        QVariant value;
        const char *literal;
    };
    // Each literal spells the month unambiguously in ISO form. 10000-01-02 would still be a valid
    // date with day and month swapped, so only a comparison reveals a mix-up there. The local
    // date-time must be sent with its own clock reading, not converted to UTC, and its 5
    // milliseconds must become .005, not .5.
    const QList<Case> cases{
        {"date", QDate(2024, 1, 31), "date '2024-01-31'"},
        {"date BC", QDate(-44, 3, 15), "date '0044-03-15 BC'"},
        {"date after 9999", QDate(10000, 1, 2), "date '10000-01-02'"},
        {"wall clock in a local gap", wallClock({2018, 11, 4}, {0, 30}), "timestamp '2018-11-04 00:30'"},
        {"local date-time", QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30, 5)), "timestamp '2024-01-31 10:20:30.005'"},
        {"date-time BC", wallClock({-44, 3, 15}, {1, 2, 3}), "timestamp '0044-03-15 01:02:03 BC'"},
    };
    for (const QString &style : kDateStyles)
        for (const Case &c : cases)
            QTest::addRow("%s, %s", qPrintable(style), c.name) << style << c.value << QString::fromLatin1(c.literal);
}

void TestHostSettings::datesBoundUnderEveryDateStyle()
{
    QFETCH(QString, style);
    QFETCH(QVariant, value);
    QFETCH(QString, literal);
    setHost(QStringLiteral("DateStyle"), style);
    Query q;
    // The parameter appears twice but is set once. The first column lets the server compare it
    // with the literal, so a sending error cannot be hidden by a matching error in reading; the
    // second brings the value back.
    q.setSql(QStringLiteral("select :v = %1 igual, :v v").arg(literal));
    q.paramByName(QStringLiteral("v")).setValue(value);
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("igual")).value(), QVariant(true));
    const QVariant back = q.fieldByName(QStringLiteral("v")).value();
    if (value.typeId() == QMetaType::QDate) {
        QCOMPARE(back.toDate(), value.toDate());
    } else {
        // Date and time are compared separately because the value sent may be in local time and
        // the one read in UTC. Comparing the QDateTime objects would compare instants, not clock
        // readings.
        QCOMPARE(back.toDateTime().date(), value.toDateTime().date());
        QCOMPARE(back.toDateTime().time(), value.toDateTime().time());
    }
}

void TestHostSettings::textUnderEveryClientEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF8") << "UTF8";
    QTest::newRow("LATIN1") << "LATIN1";
    QTest::newRow("WIN1252") << "WIN1252";
    QTest::newRow("LATIN9") << "LATIN9";
    // No conversion at all: the bytes are the database's own encoding.
    QTest::newRow("SQL_ASCII") << "SQL_ASCII";
}

void TestHostSettings::textUnderEveryClientEncoding()
{
    QFETCH(QString, encoding);
    setHost(QStringLiteral("client_encoding"), encoding);
    // Rows, a column name and a message the database holds already.
    Query q;
    // The server evaluates the equality, so it proves that the literal in the statement arrived
    // intact, whereas reading nome proves the way back.
    q.addLine(QStringLiteral("select nome, nome = 'ÁGUA SANITÁRIA' igual, \"Descrição\" from public.produto"));
    q.addLine(QStringLiteral("where nome like :busca order by codigo"));
    // Only the first row matches: AGUA in the second has no accent. A wrongly encoded parameter
    // would find no row.
    q.paramByName(QStringLiteral("busca")).setText(QStringLiteral("%ÁGUA%"));
    q.open();
    QCOMPARE(q.rowCount(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("ÁGUA SANITÁRIA"));
    QCOMPARE(q.fieldByName(QStringLiteral("igual")).value(), QVariant(true));
    // The column was created as "Descrição", so the lookup ignores case, and it can succeed only
    // if the column name was decoded correctly.
    QCOMPARE(q.fieldByName(QStringLiteral("descrição")).value(), QVariant(QStringLiteral("Limpeza")));

    // Without parameters the text goes by the other path.
    q.setSql(QStringLiteral("select count(*) n from public.produto where nome = 'ÁGUA SANITÁRIA'"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("n")).asInteger(), qint64(1));

    // Error messages come in the client encoding too, so the accents in the exception's text must
    // survive.
    q.setSql(QStringLiteral("select public.falha_acentuada(:x)"));
    q.paramByName(QStringLiteral("x")).setInteger(1);
    try {
        q.open();
        // QFAIL returns from the test and does not throw, so the handler below never sees it.
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Operação não permitida")), qPrintable(e.message()));
    }
    // Still the host's encoding, even after a failed statement.
    QCOMPARE(QString::fromLatin1(PQparameterStatus(m_db->conn(), "client_encoding")), encoding);
}

void TestHostSettings::textTheEncodingCannotCarryIsRefused()
{
    setHost(QStringLiteral("client_encoding"), QStringLiteral("LATIN1"));
    Query q;
    q.setSql(QStringLiteral("select :p::text v"));
    // Latin-1 has Ô but not Ω, so a single character makes the whole text unsendable.
    q.paramByName(QStringLiteral("p")).setText(QStringLiteral("ÔMEGA Ω"));
    try {
        q.open();
        // Replacing Ω with a question mark would let the query succeed and end here; the text must
        // be refused, with the encoding named in the message.
        QFAIL("sent");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("LATIN1")), qPrintable(e.message()));
    }
    // The same text in the statement itself.
    q.setSql(QStringLiteral("select 'Ω' v"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
}

QTEST_GUILESS_MAIN(TestHostSettings)
#include "tst_hostsettings.moc"
