/*
 * Reads and writes numbers as text in two independent ways: toNumber() goes through a double,
 * while toWholeNumber() adds up digits in 64-bit integers. Both skip unknown characters and heed
 * only the first separator, and holdsExactly() scans by the same rule to tell whether the double
 * is faithful to the text. In the other direction, grouped() builds on fixed() and adds separators
 * to its result. No state is kept between calls.
 */
#include "controls/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace consumo {

double NumberText::toNumber(const QString &text, QChar decimalSeparator)
{
    // The work text keeps ASCII digits and the first separator only, so thousands
    // separators, signs and stray characters typed or pasted in cost nothing.
    std::string work = "0";
    work.reserve(std::size_t(text.size()) + 2);
    bool seenSeparator = false;
    bool integerDigits = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            work.push_back(char(u));
            if (!seenSeparator && u != u'0')
                integerDigits = true;
        } else if (c == decimalSeparator && !seenSeparator) {
            work.push_back('.');
            seenSeparator = true;
        }
    }

    double value = 0;
    // from_chars ignores the locale and expects a point, which is why the separator was rewritten.
    // With a comma as separator, "1.234,5" arrives as "01234.5", ",5" as "0.5" and empty text as
    // "0", so there is a digit to read in each case.
    const auto [end, ec] = std::from_chars(work.data(), work.data() + work.size(), value,
                                           std::chars_format::fixed);
    Q_UNUSED(end);
    // The error alone does not tell too large from too small. A non-zero digit before the
    // separator means too large, giving the largest double; without one the number is a tiny
    // fraction and becomes 0.
    if (ec == std::errc::result_out_of_range)
        value = integerDigits ? std::numeric_limits<double>::max() : 0.0;
    else if (ec != std::errc())
        value = 0;

    // Zero keeps no sign, so "-0" does not yield a negative zero.
    if (work != "0" && text.startsWith(QLatin1Char('-')) && value != 0)
        value = -value;
    return value;
}

std::optional<qint64> NumberText::toWholeNumber(const QString &text, QChar decimalSeparator)
{
    quint64 whole = 0;
    bool seenSeparator = false;
    bool anyDigit = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            if (seenSeparator) {
                // Zeros after the separator are harmless: "12,00" gives 12, while "12,50" gives
                // none.
                if (u != u'0')
                    return std::nullopt;   // a fraction
                continue;
            }
            anyDigit = true;
            const quint64 digit = u - u'0';
            // Tested before multiplying, so the sum cannot wrap. At 922337203685477580 a further 7
            // still fits and reaches the 64-bit maximum, but an 8 is refused.
            if (whole > (quint64(std::numeric_limits<qint64>::max()) - digit) / 10)
                return std::nullopt;
            whole = whole * 10 + digit;
        } else if (c == decimalSeparator && !seenSeparator) {
            seenSeparator = true;
        }
    }
    Q_UNUSED(anyDigit);
    const qint64 value = qint64(whole);
    return text.startsWith(QLatin1Char('-')) ? -value : value;
}

bool NumberText::holdsExactly(const QString &text, int decimals, QChar decimalSeparator)
{
    if (decimals <= 0) {
        const std::optional<qint64> whole = toWholeNumber(text, decimalSeparator);
        // Beyond this limit neighbours merge: 9007199254740993 would become 9007199254740992 as a
        // double.
        return whole && *whole <= LargestExact && *whole >= -LargestExact;
    }
    // Significant digits: from the first non-zero digit on.
    int significant = 0;
    bool started = false;
    bool seenSeparator = false;
    int trailingZeros = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            started = started || u != u'0';
            if (started) {
                ++significant;
                // Only zeros at the end of the fraction are discounted, and a later non-zero digit
                // resets the count. "1200,50" has 6 digits less 1 zero, so 5; "0,0012" starts
                // counting at the 1 and has 2.
                trailingZeros = (seenSeparator && u == u'0') ? trailingZeros + 1 : 0;
            }
        } else if (c == decimalSeparator && !seenSeparator) {
            seenSeparator = true;
        }
    }
    // A double preserves any decimal number of up to 15 significant digits within its normal
    // range.
    return significant - trailingZeros <= 15;
}

bool NumberText::hasFraction(const QString &text, QChar decimalSeparator)
{
    const qsizetype at = text.indexOf(decimalSeparator);
    if (at < 0)
        return false;
    for (qsizetype i = at + 1; i < text.size(); ++i)
        if (text.at(i).unicode() >= u'1' && text.at(i).unicode() <= u'9')
            return true;
    return false;
}

QString NumberText::fixed(double value, int decimals, QChar decimalSeparator)
{
    decimals = qBound(0, decimals, MaxDecimals);
    // Non-finite numbers have no digits to show; they would read back as 0 or
    // as the largest number anyway.
    if (std::isnan(value))
        value = 0;
    else if (std::isinf(value))
        value = value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    QString out = QString::number(value, 'f', decimals);
    // A negative number that rounds to zero is shown as zero, without a sign.
    if (out.startsWith(QLatin1Char('-'))) {
        // For example, -0.004 with two decimals comes out as "-0.00" and is shown as "0.00".
        bool allZero = true;
        for (qsizetype i = 1; i < out.size() && allZero; ++i)
            allZero = out[i] == QLatin1Char('0') || out[i] == QLatin1Char('.');
        if (allZero)
            out.remove(0, 1);
    }
    const qsizetype point = out.indexOf(QLatin1Char('.'));
    if (point >= 0)
        out[point] = decimalSeparator;
    return out;
}

QString NumberText::grouped(double value, int decimals, QChar decimalSeparator,
                            const QString &groupSeparator)
{
    QString out = fixed(value, decimals, decimalSeparator);
    if (groupSeparator.isEmpty())
        return out;
    const qsizetype first = out.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = decimals > 0 ? out.indexOf(decimalSeparator) : out.size();
    if (end < 0)
        end = out.size();
    // Working from the right keeps the positions still to come valid. In "1234567,00" the inserts
    // fall at 4 and then 1, giving "1.234.567,00". Stopping at first keeps a separator from
    // standing before the leading digit or right after the minus: "-123456" becomes "-123.456".
    for (qsizetype at = end - 3; at > first; at -= 3)
        out.insert(at, groupSeparator);
    return out;
}

} // namespace consumo
