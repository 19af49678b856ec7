#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace consumo {

// Whether a value of this type is a whole number: every integer type, of any
// width or sign.
bool isIntegerType(int typeId);

// Text of a value as the user sees it where no display format applies:
// numbers in the locale's form without thousands separators, dates in the
// module's short date format (with the time when there is one), Booleans as
// "True"/"False", null as empty text.
QString displayText(const QVariant &value, const QLocale &locale = QLocale());

} // namespace consumo
