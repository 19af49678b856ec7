/*
 * Keeps one process-wide date pattern, read at each formatting call, so a change affects only
 * later results.
 */
#include "base/ModuleFormats.h"


namespace consumo {

namespace {
QString &format()
{
    static QString f = QStringLiteral("dd/MM/yyyy");
    return f;
}
} // namespace

QString shortDateFormat() { return format(); }
void setShortDateFormat(const QString &f) { format() = f; }
QString formatShortDate(const QDate &date) { return date.toString(format()); }

} // namespace consumo
