/*
 * Turns a QVariant into text by switching on the type it holds. Both converters pick out
 * floating-point, unsigned 64-bit and date types first, leave the other integers to isIntegerType,
 * and fall back on the variant's own toString. Only displayText tests for null; serverText
 * converts what it is given, so a null integer comes out as "0".
 */
#include "data/VariantText.h"

#include "data/ModuleFormats.h"
#include "data/ServerDateText.h"

#include <QDateTime>
#include <cmath>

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

QString serverText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The finite test comes first because NaN and infinity have no integer form. Below 1e15
        // the cast is exact: 1250.0 gives "1250".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 gives "0.3".
        return QString::number(d, 'g', 15);
    }
    // Kept apart from the other integers because toLongLong cannot hold values above
    // 9223372036854775807.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::QDate:
        return QString::fromLatin1(ServerDateText::isoDate(value.toDate()));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return QString::fromLatin1(ServerDateText::isoDate(dt.date()));
        return QString::fromLatin1(ServerDateText::isoTimestamp(dt.date(), dt.time()));
    }
    default:
        if (isIntegerType(value.typeId()))
            return QString::number(value.toLongLong());
        return value.toString();
    }
}

QString displayText(const QVariant &value, const QLocale &locale)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // The option is set on a copy, as the caller's locale is const.
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return l.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return l.toString(value.toULongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return formatShortDate(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight counts as having no time.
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
