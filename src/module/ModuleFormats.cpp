/*
 * Keeps one date format shared by all callers; it starts as the default locale's short format
 * until the setter replaces it.
 */
#include "module/ModuleFormats.h"

#include <QLocale>

namespace consumo {

namespace {
QString &format()
{
    static QString f = QLocale().dateFormat(QLocale::ShortFormat);
    return f;
}
} // namespace

QString shortDateFormat() { return format(); }
void setShortDateFormat(const QString &f) { format() = f; }
QString formatShortDate(const QDate &date) { return date.toString(format()); }

} // namespace consumo
