#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace consumo {

// The module's short date format, "dd/MM/yyyy" (start-up sets it, so every
// form shows dates alike whatever the locale). Only this format is the
// module's own; separators and number formats stay the locale's.
QString shortDateFormat();
void setShortDateFormat(const QString &format);
QString formatShortDate(const QDate &date);

} // namespace consumo
