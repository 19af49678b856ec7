/*
 * Picks the display form of a QVariant from its stored type: decimals, unsigned 64-bit numbers,
 * Booleans and dates have their own cases, the remaining integers share one, and anything else
 * uses QVariant's own text.
 */
#include "base/VariantText.h"

#include "base/ModuleFormats.h"

#include <QDateTime>

namespace consumo {

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString displayText(const QVariant &value, const QLocale &locale)
{
    if (!value.isValid() || value.isNull())
        return QString();
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest form writes just enough digits to read back as the same double, so 0.1
        // stays 0.1 and 2.0 becomes 2.
        return l.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    // Read as signed, values above 9223372036854775807 would turn negative.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return l.toString(value.toULongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return formatShortDate(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight counts as having no time, so 00:00:00 is left out.
        if (dt.time() == QTime(0, 0))
            return formatShortDate(dt.date());
        return formatShortDate(dt.date()) + dt.toString(QStringLiteral(" HH:mm:ss"));
    }
    default:
        if (isIntegerType(value.typeId()))
            return l.toString(value.toLongLong());
        return value.toString();
    }
}

} // namespace consumo
