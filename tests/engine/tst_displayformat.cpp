// Display formats of the engine: numeric masks with their sections and the
// locale's separators, date masks, and values with no mask. Dates print as the
// same calendar day in every time zone (the suite runs under several).
#include "engine/DisplayFormat.h"

#include <QTest>
#include <QTimeZone>
#include <limits>
#include <dlfcn.h>

using namespace consumo;

class TestDisplayFormat : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Puts the default locale back to C, since it is a setting of the whole process.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void numberFormats_data();
    void numberFormats();
    void dateMasks_data();
    void dateMasks();
    void plainValues_data();
    void plainValues();
    void libraryUnloadsAfterFormatting();
};

void TestDisplayFormat::initTestCase()
{
    // Calls that pass no locale depend on this default, among them DisplayFormat::format and the
    // probe library.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The zone rules the tests rely on are really in force when asked for.
    if (qgetenv("TZ") == "America/Sao_Paulo")
        QVERIFY2(!QDateTime(QDate(2018, 11, 4), QTime(0, 0)).isValid(), "time zone data missing");
}

void TestDisplayFormat::numberFormats_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    // Sections are separated by semicolons: positive, negative and, if present, zero. The comma
    // asks for digit grouping and the point for decimals; which characters are printed is up to
    // the locale.
    const QString money = "#,0.00;-#,0.00";
    const QString unit = "#,0.000;-#,0.000";
    QTest::newRow("thousands") << "pt_BR" << 1234.5 << money << "1.234,50";
    QTest::newRow("millions") << "pt_BR" << 1234567.891 << money << "1.234.567,89";
    QTest::newRow("negative") << "pt_BR" << -1234.5 << money << "-1.234,50";
    QTest::newRow("small negative") << "pt_BR" << -0.5 << money << "-0,50";
    QTest::newRow("zero") << "pt_BR" << 0.0 << money << "0,00";
    // Rounding comes before grouping: 999.996 becomes 1000.00 and so gains a separator.
    QTest::newRow("rounds up") << "pt_BR" << 999.996 << money << "1.000,00";
    // The sign is decided after rounding. At two places -0.004 is zero, so it prints without a
    // minus.
    QTest::newRow("negative rounding to zero") << "pt_BR" << -0.004 << money << "0,00";
    QTest::newRow("three places") << "pt_BR" << 2.5 << unit << "2,500";
    QTest::newRow("three places negative") << "pt_BR" << -12345.6789 << unit << "-12.345,679";
    QTest::newRow("below a thousand") << "pt_BR" << 999.0 << money << "999,00";
    QTest::newRow("en_US separators") << "en_US" << 1234567.5 << money << "1,234,567.50";
    // With a single section there is no pattern for negatives, so the minus is put in front of the
    // positive one.
    QTest::newRow("one section negative") << "pt_BR" << -3.0 << "0.0" << "-3,0";
    // The third section takes over for zero, and its quoted text is printed without the quotes.
    QTest::newRow("zero section") << "pt_BR" << 0.0 << "#,0.00;-#,0.00;\"zero\"" << "zero";
    // A # place prints nothing when its digit is not needed: 1,5 and not 1,50.
    QTest::newRow("optional decimals") << "pt_BR" << 1.5 << "0.##" << "1,5";
    QTest::newRow("literal suffix") << "pt_BR" << 12.0 << "0 \"kg\"" << "12 kg";
}

void TestDisplayFormat::numberFormats()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    // The locale is passed explicitly, so the en_US row gets its own separators in spite of the
    // Brazilian default.
    QCOMPARE(DisplayFormat::formatNumber(value, mask, QLocale(locale)), expected);
}

void TestDisplayFormat::dateMasks_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    // Single digits that differ from one another show both missing padding and mixed up fields,
    // such as month 3 printed for minute 5.
    const QDateTime t(QDate(2024, 3, 9), QTime(7, 5, 3));
    QTest::newRow("date") << t << "dd/mm/yyyy" << "09/03/2024";
    QTest::newRow("emission") << t << "dd/mm/yyyy hh:nn" << "09/03/2024 07:05";
    // mm means the month, except right after an hour, where it means the minutes as nn does.
    QTest::newRow("minutes after hour") << t << "hh:mm" << "07:05";
    QTest::newRow("short") << t << "d/m/yy" << "9/3/24";
    // Without the quotes the d in "de" would be taken as the day.
    QTest::newRow("quoted") << t << "dd 'de' mm" << "09 de 03";
    QTest::newRow("invalid") << QDateTime() << "dd/mm/yyyy" << "";
    // A server wall clock: printed as it is, whatever the workstation's zone.
    QTest::newRow("wall clock in a local gap") << QDateTime(QDate(2018, 11, 4), QTime(0, 30), QTimeZone::utc())
                                               << "dd/mm/yyyy hh:nn" << "04/11/2018 00:30";
}

void TestDisplayFormat::dateMasks()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatDateTime(value, mask), expected);
}

void TestDisplayFormat::plainValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    // A null stays blank even with a mask; it does not print as 0,00.
    QTest::newRow("null") << QVariant() << "#,0.00" << "";
    QTest::newRow("text") << QVariant("PARAFUSO") << "" << "PARAFUSO";
    // With no mask there is neither grouping nor a decimal part on a whole number.
    QTest::newRow("whole double") << QVariant(1234.0) << "" << "1234";
    QTest::newRow("fraction") << QVariant(2.5) << "" << "2,5";
    QTest::newRow("integer") << QVariant(42) << "" << "42";
    QTest::newRow("date") << QVariant(QDate(2024, 12, 31)) << "" << "31/12/2024";
    QTest::newRow("date masked") << QVariant(QDate(2024, 12, 31)) << "dd/mm/yyyy" << "31/12/2024";
    // Brazil's last daylight-saving start: that day had no local midnight.
    QTest::newRow("date without a local midnight") << QVariant(QDate(2018, 11, 4)) << "" << "04/11/2018";
    // A date has no time of its own, so a mask with hours prints 00:00. Going through local time
    // could give 01:00 here, or an invalid value.
    QTest::newRow("date without a local midnight, masked") << QVariant(QDate(2018, 11, 4)) << "dd/mm/yyyy hh:nn"
                                                           << "04/11/2018 00:00";
    // Without a mask a date-time prints its seconds too, unlike a plain date, which prints no
    // time.
    QTest::newRow("wall clock in a local gap")
        << QVariant(QDateTime(QDate(2018, 11, 4), QTime(0, 30), QTimeZone::utc())) << "" << "04/11/2018 00:30:00";
    // The text is read with a point as the decimal sign and printed with the locale's comma. Read
    // by Brazilian rules, the point would be a thousands separator.
    QTest::newRow("numeric text masked") << QVariant("1234.5") << "#,0.00;-#,0.00" << "1.234,50";
    QTest::newRow("integer masked") << QVariant(-7) << "#,0.00;-#,0.00" << "-7,00";
    // A quantity that is not a number is not zero: shown as the server writes it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("not a number, masked") << QVariant(nan) << "#,0.000;-#,0.000" << "NaN";
    QTest::newRow("not a number, plain") << QVariant(nan) << "" << "NaN";
    // The text is recognised as not a number before the mask is applied, so it does not end as
    // 0,00.
    QTest::newRow("numeric text not a number") << QVariant("NaN") << "#,0.00;-#,0.00" << "NaN";
    QTest::newRow("infinity, masked") << QVariant(inf) << "#,0.00;-#,0.00" << "Infinity";
    QTest::newRow("minus infinity, masked") << QVariant(-inf) << "#,0.00;-#,0.00" << "-Infinity";
}

void TestDisplayFormat::plainValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::format(value, mask), expected);
}

void TestDisplayFormat::libraryUnloadsAfterFormatting()
{
    // A library that formats numbers with the engine, loaded and unloaded as
    // the host does with the module: nothing of it may stay mapped.
    const QByteArray path = qgetenv("CONSUMO_DISPLAYFORMAT_PROBE");
    QVERIFY2(!path.isEmpty(), "probe library not given");
    // RTLD_NOW resolves the functions at once, so a missing one fails here and not in the middle
    // of the call.
    void *library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    using Format = int (*)(double, const char *, char *, int);
    // dlsym knows no types. This signature has to be kept equal to that of consumo_probe_format by
    // hand.
    auto format = reinterpret_cast<Format>(dlsym(library, "consumo_probe_format"));
    QVERIFY(format);
    char text[64];
    // A return of 0 means the text and its final zero fitted: "1.234,50" needs 9 of the 64 bytes.
    // The formatting must really run, since a library that was merely loaded proves nothing about
    // what its code leaves behind.
    QCOMPARE(format(1234.5, "#,0.00;-#,0.00", text, int(sizeof text)), 0);
    QCOMPARE(QString::fromUtf8(text), QStringLiteral("1.234,50"));
    // Success here does not prove that the library is gone: dlclose also returns 0 when something
    // still holds it, such as a pending thread_local destructor under glibc.
    QCOMPARE(dlclose(library), 0);
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is still in memory, so null
    // is the proof that it was unmapped.
    QVERIFY2(!dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD), "the library stayed loaded");
}

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
