#pragma once

#include <QChar>
#include <QString>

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

    static constexpr int MaxDecimals = 255;
};

} // namespace consumo
