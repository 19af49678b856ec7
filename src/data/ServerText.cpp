/*
 * Picks a text form by the value's type, with no use of the locale; dates share the ISO writers of
 * ServerDateText.
 */
#include "data/ServerText.h"

#include "base/VariantText.h"
#include "data/ServerDateText.h"

#include <QDateTime>
#include <cmath>

namespace consumo {

QString serverText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole numbers below 1e15 convert exactly, so 3.0 becomes "3"; isfinite() keeps
        // infinities out of the cast.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    // Read as unsigned, since values above the signed 64-bit range would turn negative.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::QDate:
        return QString::fromLatin1(ServerDateText::isoDate(value.toDate()));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is sent as the date alone.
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

} // namespace consumo
