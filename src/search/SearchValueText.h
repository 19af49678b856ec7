#pragma once

#include <QString>
#include <QVariant>

namespace consumo {

// Text of a result value as the user reads it: numbers with the workstation's
// decimal separator and no thousands separator, dates as dd/MM/yyyy (with the
// time when there is one), text as it is, empty for null.
class SearchValueText {
public:
    static QString of(const QVariant &value);
};

} // namespace consumo
