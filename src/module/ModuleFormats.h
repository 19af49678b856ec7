#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace consumo {

// The module's short date format, set at start-up to "dd/MM/yyyy". Only this
// format is the module's own; separators and number formats stay the locale's.
QString shortDateFormat();
void setShortDateFormat(const QString &format);
QString formatShortDate(const QDate &date);

} // namespace consumo
