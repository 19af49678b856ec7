#pragma once

#include <QChar>
#include <QString>
#include <optional>

namespace consumo {

// The conversions behind the numeric edit box. They take the separators as
// arguments, so they do not depend on the running locale and never fail.
class NumberText {
public:
    // Digits and the first decimal separator of text, everything else skipped;
    // negative when the text starts with "-" and holds a digit or separator.
    static double toNumber(const QString &text, QChar decimalSeparator);

    // Fixed notation with exactly `decimals` decimals, no thousands separators,
    // a leading "-" for negative numbers.
    static QString fixed(double value, int decimals, QChar decimalSeparator);

    // As fixed(), with the integer digits grouped by three when a group
    // separator is given: the face the box shows without the focus.
    static QString grouped(double value, int decimals, QChar decimalSeparator,
                           const QString &groupSeparator);

    // The largest whole number a box holds exactly (2^53): a double, which
    // the value is, holds every whole number up to it and skips some beyond.
    static constexpr qint64 LargestExact = Q_INT64_C(9007199254740992);

    // The text read by the same rule as toNumber(), as a whole number, exact
    // digit by digit; none when it has a fraction other than zeros or more
    // digits than 64 bits hold.
    static std::optional<qint64> toWholeNumber(const QString &text, QChar decimalSeparator);
    // Whether the number the text holds is the one toNumber() gives: with no
    // decimals, a whole number not beyond LargestExact either way; with
    // decimals, at most 15 significant digits.
    static bool holdsExactly(const QString &text, int decimals, QChar decimalSeparator);
    // A digit other than 0 after the first separator.
    static bool hasFraction(const QString &text, QChar decimalSeparator);

    static constexpr int MaxDecimals = 255;
};

} // namespace consumo
