#pragma once

#include <QString>
#include <QVariant>

namespace consumo {

// Text of a value as sent to the server for it to convert back to the column's
// type: numbers with a full stop and no thousands separators (a whole number
// as its digits alone), dates as ISO "yyyy-MM-dd" (" BC" before year 1) with
// the time only when there is one, text as it is. PostgreSQL reads these forms
// whatever the workstation's regional settings and the session's DateStyle.
QString serverText(const QVariant &value);

} // namespace consumo
