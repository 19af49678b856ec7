// The reader of the server's date text on its own: what each DateStyle writes,
// and text it must refuse rather than guess at.
#include "data/ServerDateText.h"

#include <QTest>

using namespace consumo;

// Qt Test calls a slot's _data function first and then runs the slot once for each row. The column
// names and types declared there must match the QFETCH lines, or the test aborts at run time.
class TestServerDateText : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void isoForms_data();
    void isoForms();
};

void TestServerDateText::reads_data()
{
    QTest::addColumn<QByteArray>("style");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    const QDate d(2024, 1, 31);
    // The 123 milliseconds are what a fraction must come to. The six-digit fraction .123456 below
    // is also expected as 123, because QTime holds nothing finer than a millisecond.
    const QTime t(10, 20, 30, 123);
    QTest::newRow("ISO date") << QByteArray("ISO, DMY") << QByteArray("2024-01-31") << false << d << QTime(0, 0);
    // The offset is read but not applied: the expected time is the wall clock in the text.
    // Converted to UTC, 20:53:32 plus 03:06:28 would be midnight of 1900-01-01, another day and
    // year.
    QTest::newRow("ISO timestamptz, offset with seconds")
        << QByteArray("ISO, MDY") << QByteArray("1899-12-31 20:53:32-03:06:28") << true << QDate(1899, 12, 31)
        << QTime(20, 53, 32);
    // QDate has no year 0 and counts BC years as plain negatives, so 0044 BC is -44, not the
    // astronomical -43.
    QTest::newRow("ISO timestamptz BC") << QByteArray("ISO, MDY") << QByteArray("0044-03-15 10:20:30+00 BC") << true
                                        << QDate(-44, 3, 15) << QTime(10, 20, 30);
    QTest::newRow("SQL day first") << QByteArray("SQL, DMY") << QByteArray("31/01/2024 10:20:30.123456") << true << d << t;
    QTest::newRow("SQL month first") << QByteArray("SQL, MDY") << QByteArray("01/31/2024 10:20:30.123") << true << d << t;
    // The zone may be a name instead of an offset, and BC comes after it.
    QTest::newRow("SQL zone and BC") << QByteArray("SQL, DMY") << QByteArray("15/03/0044 10:20:30 LMT BC") << true
                                     << QDate(-44, 3, 15) << QTime(10, 20, 30);
    // German style puts the day first whatever the field order says. MDY is given here to show
    // that it has no effect.
    QTest::newRow("German") << QByteArray("German, MDY") << QByteArray("31.01.2024") << false << d << QTime(0, 0);
    QTest::newRow("Postgres date") << QByteArray("Postgres, DMY") << QByteArray("31-01-2024") << false << d << QTime(0, 0);
    // The year comes after the time in this style, so the date cannot be read as one piece in
    // front of the time.
    QTest::newRow("Postgres timestamp") << QByteArray("Postgres, MDY") << QByteArray("Wed Jan 31 10:20:30.123 2024")
                                        << true << d << t;
    QTest::newRow("Postgres day first, zone") << QByteArray("Postgres, DMY")
                                              << QByteArray("Wed 31 Jan 10:20:30.123 2024 -03") << true << d << t;
    // 5874897 is the last year a PostgreSQL date can hold, so the year must be read to its end and
    // not cut at four digits.
    QTest::newRow("seven-digit year") << QByteArray("ISO, DMY") << QByteArray("5874897-12-31") << false
                                      << QDate(5874897, 12, 31) << QTime(0, 0);
    // 1 BC is a leap year in the proleptic Gregorian calendar. A check that used the printed year
    // number, 1, would refuse this day.
    QTest::newRow("leap day 1 BC") << QByteArray("ISO, DMY") << QByteArray("0001-02-29 BC") << false
                                   << QDate(-1, 2, 29) << QTime(0, 0);
}

void TestServerDateText::reads()
{
    QFETCH(QByteArray, style);
    QFETCH(QByteArray, text);
    QFETCH(bool, withTime);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    const auto v = ServerDateText::forDateStyle(style).read(text, withTime);
    // The check comes before v is dereferenced: a failed QVERIFY leaves the function, so an empty
    // result is not read below.
    QVERIFY(v.has_value());
    QCOMPARE(int(v->kind), int(ServerDateText::Kind::Finite));
    QCOMPARE(v->date, date);
    QCOMPARE(v->time, time);
}

void TestServerDateText::refuses_data()
{
    QTest::addColumn<QByteArray>("style");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("withTime");
    QTest::newRow("empty") << QByteArray("ISO, DMY") << QByteArray() << false;
    // Two digits are not taken as a year, neither as 24 nor as 2024.
    QTest::newRow("short year") << QByteArray("ISO, DMY") << QByteArray("24-01-31") << false;
    QTest::newRow("month 13") << QByteArray("ISO, DMY") << QByteArray("2024-13-01") << false;
    QTest::newRow("30 February") << QByteArray("ISO, DMY") << QByteArray("2024-02-30") << false;
    // The year before 1 is 1 BC, so 0000 names no year.
    QTest::newRow("year 0") << QByteArray("ISO, DMY") << QByteArray("0000-01-01") << false;
    QTest::newRow("hour 25") << QByteArray("ISO, DMY") << QByteArray("2024-01-31 25:00:00") << true;
    QTest::newRow("trailing text") << QByteArray("ISO, DMY") << QByteArray("2024-01-31x") << false;
    QTest::newRow("time where none belongs") << QByteArray("ISO, DMY") << QByteArray("2024-01-31 10:20:30") << false;
    // withTime works both ways: a time that is missing is refused just like one too many in the
    // row above.
    QTest::newRow("no time where one belongs") << QByteArray("ISO, DMY") << QByteArray("2024-01-31") << true;
    QTest::newRow("bare offset sign") << QByteArray("ISO, DMY") << QByteArray("2024-01-31 10:20:30+") << true;
    QTest::newRow("empty fraction") << QByteArray("ISO, DMY") << QByteArray("2024-01-31 10:20:30.") << true;
    // Read in the wrong order, the text is not a date: refused, not swapped.
    QTest::newRow("day first under MDY") << QByteArray("SQL, MDY") << QByteArray("31/01/2024") << false;
    // The style settles the layout. Text in another style's layout is refused even when it would
    // be a clear date there.
    QTest::newRow("ISO text under SQL") << QByteArray("SQL, DMY") << QByteArray("2024-01-31") << false;
    QTest::newRow("unknown month name") << QByteArray("Postgres, MDY") << QByteArray("Wed Foo 31 10:20:30 2024") << true;
}

void TestServerDateText::refuses()
{
    QFETCH(QByteArray, style);
    QFETCH(QByteArray, text);
    QFETCH(bool, withTime);
    // Refusal is an empty result, not an exception, so a throw would fail the row as well.
    QVERIFY(!ServerDateText::forDateStyle(style).read(text, withTime).has_value());
}

void TestServerDateText::isoForms_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QByteArray>("dateText");
    QTest::addColumn<QByteArray>("timestampText");
    // Five milliseconds must be padded to .005; written as .5 they would read back as 500.
    QTest::newRow("plain") << QDate(2024, 1, 31) << QTime(10, 20, 30, 5) << QByteArray("2024-01-31")
                           << QByteArray("2024-01-31 10:20:30.005");
    // The era goes after the time, not after the date, and a midnight time is still written in
    // full.
    QTest::newRow("BC") << QDate(-44, 3, 15) << QTime(0, 0) << QByteArray("0044-03-15 BC")
                        << QByteArray("0044-03-15 00:00:00.000 BC");
    // Years are padded to four digits but not limited to them, and a fifth digit brings no plus
    // sign.
    QTest::newRow("after 9999") << QDate(10000, 1, 2) << QTime(23, 59, 59, 999) << QByteArray("10000-01-02")
                                << QByteArray("10000-01-02 23:59:59.999");
}

void TestServerDateText::isoForms()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QByteArray, dateText);
    QFETCH(QByteArray, timestampText);
    QCOMPARE(ServerDateText::isoDate(date), dateText);
    QCOMPARE(ServerDateText::isoTimestamp(date, time), timestampText);
}

QTEST_GUILESS_MAIN(TestServerDateText)
#include "tst_serverdatetext.moc"
