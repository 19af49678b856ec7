// The numeric box's conversions and key steps, without a widget.
#include "controls/NumberKeyFilter.h"
#include "controls/NumberText.h"

#include <QTest>
#include <cmath>
#include <limits>

using consumo::NumberKeyFilter;
using consumo::NumberText;

// Checks NumberText and NumberKeyFilter on plain values, with both comma and point as decimal
// separators. QTest first calls the slot whose name ends in _data, then runs the slot of the same
// name once for each row added there. The slots share no state, so a pair can run alone or in any
// order. The number rows go from text to value, from value to text and back again; the key rows
// check a single step from one State to the next, before the key itself is inserted.
class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void toNumber_data();
    void toNumber();
    void fixed_data();
    void fixed();
    void grouped_data();
    void grouped();
    void fixedReadsBack_data();
    void fixedReadsBack();
    void keySteps_data();
    void keySteps();
    void wholeNumbers_data();
    void wholeNumbers();
};

void TestNumberText::wholeNumbers_data()
{
    // Rows must stream their values in the order of these columns. QTest checks the types at run
    // time and does not turn an int into a qint64, which is why the whole numbers are wrapped in
    // qint64() or Q_INT64_C.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");       // read as a whole number at all
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("exact");       // held exactly by a box without decimals

    QTest::newRow("empty") << "" << true << qint64(0) << true;
    QTest::newRow("grouped") << "1.234.567" << true << qint64(1234567) << true;
    QTest::newRow("2^53") << "9007199254740992" << true << Q_INT64_C(9007199254740992) << true;
    // A double has 53 significant bits, so above 2^53 it steps by two and 9007199254740993 falls
    // between two of its values. The qint64 reading still succeeds, so whole and exact part ways
    // here.
    QTest::newRow("2^53 + 1") << "9007199254740993" << true << Q_INT64_C(9007199254740993) << false;
    QTest::newRow("-(2^53 + 1)") << "-9007199254740993" << true << Q_INT64_C(-9007199254740993) << false;
    QTest::newRow("largest 64-bit") << "9223372036854775807" << true << std::numeric_limits<qint64>::max() << false;
    // 2^63 is one more than the largest qint64, so the reading must come back empty instead of
    // wrapping to a negative number.
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << qint64(0) << false;
    QTest::newRow("zeros after the separator") << "7,000" << true << qint64(7) << true;
    QTest::newRow("a fraction") << "7,5" << false << qint64(0) << false;
    QTest::newRow("leading zeros") << "000000000000000000000042" << true << qint64(42) << true;
}

void TestNumberText::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(qint64, value);
    QFETCH(bool, exact);
    const std::optional<qint64> read = NumberText::toWholeNumber(text, QLatin1Char(','));
    QCOMPARE(read.has_value(), whole);
    // An empty optional must not be dereferenced; where whole is false, the value column is only
    // filler.
    if (whole)
        QCOMPARE(*read, value);
    QCOMPARE(NumberText::holdsExactly(text, 0, QLatin1Char(',')), exact);
}

void TestNumberText::toNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<double>("expected");

    const QChar comma(u','), point(u'.');
    QTest::newRow("empty") << "" << comma << 0.0;
    QTest::newRow("thousands and decimals") << "1.234,5" << comma << 1234.5;
    QTest::newRow("letter inside") << "12a3" << comma << 123.0;
    QTest::newRow("lone minus") << "-" << comma << 0.0;
    QTest::newRow("minus at the end") << "5-" << comma << 5.0;
    QTest::newRow("negative") << "-1,5" << comma << -1.5;
    QTest::newRow("two minus signs") << "--3" << comma << -3.0;
    // Only a minus that is the very first character counts. Here a space comes first, so the minus
    // is skipped and the result is 3; in the row above, the first minus counts and the second is
    // skipped.
    QTest::newRow("space before minus") << " -3" << comma << 3.0;
    QTest::newRow("later separators skipped") << "1,2,3" << comma << 1.23;
    QTest::newRow("leading separator") << ",5" << comma << 0.5;
    QTest::newRow("separator only") << "," << comma << 0.0;
    QTest::newRow("minus zero is zero") << "-0,00" << comma << 0.0;
    QTest::newRow("no digits") << "abc" << comma << 0.0;
    // U+0663 and U+06F5 are digits to QChar::isDigit(), so a reader built on that test would take
    // them in. Only 0 to 9 may count, which leaves 12.
    QTest::newRow("non-ASCII digits skipped") << QString::fromUtf8("1\u0663\u06F52") << comma << 12.0;
    QTest::newRow("en_US thousands") << "1,234.5" << point << 1234.5;
    QTest::newRow("en_US comma is not the separator") << "1,5" << point << 15.0;
    // 400 nines are about 1e400, past the largest double of about 1.8e308. The result has to stay
    // finite, so the largest double is expected and not infinity.
    QTest::newRow("too large saturates") << QString(400, u'9') << comma << std::numeric_limits<double>::max();
    QTest::newRow("too large negative") << "-" + QString(400, u'9') << comma << -std::numeric_limits<double>::max();
    QTest::newRow("too small is zero") << "0," + QString(400, u'0') + "1" << comma << 0.0;
}

void TestNumberText::toNumber()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(double, expected);
    const double got = NumberText::toNumber(text, separator);
    QCOMPARE(got, expected);
    // The comparison above takes 0.0 and -0.0 as equal, so the sign bit is tested apart. Nonzero
    // negatives such as -1.5 pass by the second half of the condition.
    QVERIFY(!std::signbit(got) || got != 0);   // never a negative zero
}

void TestNumberText::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    const QChar comma(u','), point(u'.');
    QTest::newRow("two decimals") << 1234.5 << 2 << comma << "1234,50";
    QTest::newRow("no decimals") << 1234567.0 << 0 << comma << "1234567";
    // 0.125 is exact in binary, so this is a true tie: rounding half to even would give 0,12.
    QTest::newRow("half rounds up") << 0.125 << 2 << comma << "0,13";
    QTest::newRow("half rounds up, no decimals") << 2.5 << 0 << comma << "3";
    QTest::newRow("negative half away from zero") << -1.5 << 0 << comma << "-2";
    // The sign has to follow the rounded digits: once they are all zero, the minus goes.
    QTest::newRow("negative rounding to zero") << -0.001 << 2 << comma << "0,00";
    QTest::newRow("negative") << -12.3 << 1 << comma << "-12,3";
    QTest::newRow("en_US") << 12.3 << 3 << point << "12.300";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1 << comma << "0,0";
    QTest::newRow("decimals clamp below") << 7.0 << -3 << comma << "7";
}

void TestNumberText::fixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(NumberText::fixed(value, decimals, separator), expected);
}

void TestNumberText::grouped_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    const QChar comma(u','), point(u'.');
    QTest::newRow("zero") << 0.0 << 0 << "." << comma << "0";
    QTest::newRow("millions") << 1234567.0 << 0 << "." << comma << "1.234.567";
    QTest::newRow("negative with decimals") << -1234567.891 << 2 << "." << comma << "-1.234.567,89";
    QTest::newRow("three digits") << 123.0 << 0 << "." << comma << "123";
    // The sign must not count as a digit, or the four characters would be grouped as -.123.
    QTest::newRow("negative three digits") << -123.0 << 0 << "." << comma << "-123";
    QTest::newRow("negative four digits") << -1234.0 << 1 << "." << comma << "-1.234,0";
    QTest::newRow("en_US") << 1000.0 << 2 << "," << point << "1,000.00";
    QTest::newRow("no separator") << 1234567.0 << 0 << "" << comma << "1234567";
    QTest::newRow("wide separator") << 1234567.0 << 0 << QString::fromUtf8("\u202F") << comma
                                    << QString::fromUtf8("1\u202F234\u202F567");
}

void TestNumberText::grouped()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, group);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    // The separator goes before the group in this call, the reverse of the column order.
    QCOMPARE(NumberText::grouped(value, decimals, separator, group), expected);
}

void TestNumberText::fixedReadsBack_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::newRow("plain") << 1234.56 << 2;
    QTest::newRow("negative") << -0.5 << 1;
    QTest::newRow("large") << 1e18 << 0;
    // This takes 309 digits to write, and reading them back must not tip over into infinity.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << 0;
    QTest::newRow("many decimals") << 1.0 / 3 << 255;
}

void TestNumberText::fixedReadsBack()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    const QString text = NumberText::fixed(value, decimals, u',');
    const double back = NumberText::toNumber(text, u',');
    // Reading the text back and writing it again is stable.
    QCOMPARE(NumberText::fixed(back, decimals, u','), text);
    // The larger of two allowances applies: the relative precision of a double, or half a unit of
    // the last decimal written. For 1234.56 with 2 decimals the second wins with 0.005; for 1e18
    // with none the first wins, 1000 against 0.5.
    QVERIFY(qAbs(back - value) <= std::max(qAbs(value) * 1e-15, std::pow(10.0, -decimals) / 2));
}

void TestNumberText::keySteps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionLength");   // selection starts at 0; -1 selects all
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("decimals");
    // The text as the filter leaves it, before the key is inserted. A digit that passes therefore
    // leaves 12 as 12, and expectedKey says what is still to go in; 0 there means nothing is.
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedCursor");
    QTest::addColumn<int>("expectedKey");
    QTest::addColumn<bool>("beep");

    const int bs = NumberKeyFilter::Backspace;
    // Filter.
    QTest::newRow("digit passes") << "12" << 2 << 0 << int(u'3') << 2 << "12" << 2 << int(u'3') << false;
    QTest::newRow("letter beeps") << "12" << 2 << 0 << int(u'a') << 2 << "12" << 2 << 0 << true;
    QTest::newRow("space beeps") << "12" << 2 << 0 << int(u' ') << 2 << "12" << 2 << 0 << true;
    QTest::newRow("enter beeps") << "12" << 2 << 0 << 13 << 2 << "12" << 2 << 0 << true;
    QTest::newRow("escape beeps") << "12" << 2 << 0 << 27 << 2 << "12" << 2 << 0 << true;
    QTest::newRow("ctrl+a beeps") << "12" << 2 << 0 << 1 << 2 << "12" << 2 << 0 << true;
    QTest::newRow("ctrl+v passes") << "12" << 2 << 0 << int(NumberKeyFilter::Paste) << 2 << "12" << 2
                                   << int(NumberKeyFilter::Paste) << false;
    QTest::newRow("full stop becomes comma") << "12" << 2 << 0 << int(u'.') << 2 << "12" << 2 << int(u',') << false;
    QTest::newRow("comma with no decimals") << "12" << 2 << 0 << int(u',') << 0 << "12" << 2 << 0 << true;
    QTest::newRow("full stop with no decimals") << "12" << 2 << 0 << int(u'.') << 0 << "12" << 2 << 0 << true;
    // Inserting here would give 3-5, so keys in front of the minus are refused as long as the
    // minus stays.
    QTest::newRow("digit before minus") << "-5" << 0 << 0 << int(u'3') << 2 << "-5" << 0 << 0 << true;
    QTest::newRow("backspace before minus") << "-5" << 0 << 0 << bs << 2 << "-5" << 0 << 0 << true;
    // The selection covers the minus, so the digit will replace it and may pass. The text still
    // reads -5 because the filter leaves the replacing to its caller.
    QTest::newRow("digit before minus, selected") << "-5" << 0 << 2 << int(u'3') << 2 << "-5" << 0 << int(u'3') << false;
    // Minus sign.
    QTest::newRow("minus in empty box") << "" << 0 << 0 << int(u'-') << 2 << "" << 0 << int(u'-') << false;
    QTest::newRow("minus replaces all") << "5" << 0 << -1 << int(u'-') << 2 << "5" << 0 << int(u'-') << false;
    // Without a full selection the minus toggles the sign of the whole number, wherever the caret
    // stands. The filter edits the text itself and consumes the key, and the caret moves by one to
    // stay behind the same digit.
    QTest::newRow("minus on positive") << "12" << 1 << 0 << int(u'-') << 2 << "-12" << 2 << 0 << false;
    QTest::newRow("minus on negative") << "-12" << 3 << 0 << int(u'-') << 2 << "12" << 2 << 0 << false;
    QTest::newRow("minus on negative at start") << "-5" << 0 << 0 << int(u'-') << 2 << "5" << 0 << 0 << false;
    QTest::newRow("minus on zero") << "0" << 1 << 0 << int(u'-') << 2 << "0" << 1 << 0 << false;
    QTest::newRow("minus on lone minus") << "-" << 1 << 0 << int(u'-') << 2 << "-" << 1 << 0 << false;
    // Separator.
    QTest::newRow("separator jumps behind existing") << "1,23" << 0 << 0 << int(u',') << 2 << "1,23" << 2 << 0 << false;
    // Two digits may follow the new separator, so of the 2345 behind the caret only 23 stays. The
    // comma then goes in at 1, which makes 1,23.
    QTest::newRow("separator cuts to decimals") << "12345" << 1 << 0 << int(u',') << 2 << "123" << 1 << int(u',') << false;
    QTest::newRow("separator at end") << "12345" << 5 << 0 << int(u',') << 2 << "12345" << 5 << int(u',') << false;
    QTest::newRow("separator replaces all") << "1,5" << 0 << -1 << int(u',') << 2 << "1,5" << 0 << int(u',') << false;
    // Decimal limit.
    QTest::newRow("overwrite among decimals") << "1,23" << 3 << 0 << int(u'9') << 2 << "1,2" << 3 << int(u'9') << false;
    // Behind the last decimal there is no digit left to overwrite, so the key is refused; with the
    // caret at 3 the digit after it gives way instead.
    QTest::newRow("decimals full at end") << "1,23" << 4 << 0 << int(u'9') << 2 << "1,23" << 4 << 0 << true;
    QTest::newRow("backspace among decimals") << "1,23" << 3 << 0 << bs << 2 << "1,23" << 3 << bs << false;
    QTest::newRow("digit before separator") << "1,23" << 1 << 0 << int(u'7') << 2 << "1,23" << 1 << int(u'7') << false;
    QTest::newRow("decimals not full") << "1,2" << 3 << 0 << int(u'7') << 2 << "1,2" << 3 << int(u'7') << false;
    // Copy arrives as a key too; handled like a digit, it would cost the decimal after the caret.
    QTest::newRow("copy among full decimals keeps text") << "1,23" << 3 << 0 << int(NumberKeyFilter::Copy) << 2
                                                        << "1,23" << 3 << int(NumberKeyFilter::Copy) << false;
    QTest::newRow("pasted separator with no decimals") << "1,5" << 3 << 0 << int(u'7') << 0 << "1,5" << 3 << 0 << true;
}

void TestNumberText::keySteps()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selectionLength);
    QFETCH(int, key);
    QFETCH(int, decimals);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCursor);
    QFETCH(int, expectedKey);
    QFETCH(bool, beep);

    NumberKeyFilter::State state;
    state.text = text;
    state.cursor = cursor;
    state.selectionStart = 0;
    state.selectionLength = selectionLength < 0 ? int(text.size()) : selectionLength;
    // Text, caret, key and beep are all compared, since a key can be swallowed without a beep, as
    // when the caret jumps behind an existing separator.
    const auto r = NumberKeyFilter::apply(state, char16_t(key), decimals, u',');
    QCOMPARE(r.state.text, expectedText);
    QCOMPARE(r.state.cursor, expectedCursor);
    QCOMPARE(int(r.key), expectedKey);
    QCOMPARE(r.beep, beep);
}

// Nothing here needs a GUI class, so the program runs on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
