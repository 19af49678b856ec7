#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace consumo {

// Text of a value as sent to the server for it to convert back to the column's
// type: numbers with a full stop and no thousands separators (a whole number
// as its digits alone), dates as ISO "yyyy-MM-dd" (" BC" before year 1) with
// the time only when there is one, text as it is. PostgreSQL reads these forms
// whatever the workstation's regional settings and the session's DateStyle.
QString serverText(const QVariant &value);

// Whether a value of this type is a whole number: every integer type, of any
// width or sign.
bool isIntegerType(int typeId);

// Text of a value as the user sees it where no display format applies:
// numbers in the locale's form without thousands separators, dates in the
// module's short date format (with the time when there is one), Booleans as
// "True"/"False", null as empty text.
QString displayText(const QVariant &value, const QLocale &locale = QLocale());

} // namespace consumo
