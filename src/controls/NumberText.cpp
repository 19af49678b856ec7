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
    const auto [end, ec] = std::from_chars(work.data(), work.data() + work.size(), value,
                                           std::chars_format::fixed);
    Q_UNUSED(end);
    if (ec == std::errc::result_out_of_range)
        value = integerDigits ? std::numeric_limits<double>::max() : 0.0;
    else if (ec != std::errc())
        value = 0;

    if (work != "0" && text.startsWith(QLatin1Char('-')) && value != 0)
        value = -value;
    return value;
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
    for (qsizetype at = end - 3; at > first; at -= 3)
        out.insert(at, groupSeparator);
    return out;
}

} // namespace consumo
