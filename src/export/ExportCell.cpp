/*
 * Turns one QVariant of a row into a typed cell for an export writer. from() decides by the
 * variant's own type; the column's kind matters only for strings, which fromText() tries to read
 * as a number or a date. A string that does not fit its column's kind stays text as delivered.
 */
#include "export/ExportCell.h"

#include "base/VariantText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace consumo {

namespace {

// "-123.45": what PostgreSQL sends for a numeric.
bool isPlainDecimal(QStringView text)
{
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return plain.match(text).hasMatch();
}

ExportCell fromText(QStringView text, ExportColumn::Kind kind)
{
    ExportCell cell;
    cell.type = ExportCell::Type::Text;
    // The cell only borrows these characters, so the string they come from must outlive it.
    cell.view = text;
    switch (kind) {
    case ExportColumn::Kind::Number: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            break;
        // Negative zero compares equal to 0, so "-0" is stored as plain 0.0.
        cell.number = d == 0 ? 0.0 : d;
        // "12.50" becomes NumericText, whose text still holds the trailing zero; "1e3" parses too
        // but is no plain decimal, so it becomes a Number of 1000.
        cell.type = isPlainDecimal(text) ? ExportCell::Type::NumericText : ExportCell::Type::Number;
        break;
    }
    case ExportColumn::Kind::Date:
    case ExportColumn::Kind::DateTime: {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid()) {
            cell.type = ExportCell::Type::Date;
            cell.date = d;
            break;
        }
        QString iso = text.toString();
        if (iso.size() > 10 && iso.at(10) == u' ')
            iso[10] = u'T';
        const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (dt.isValid()) {
            cell.type = ExportCell::Type::DateTime;
            cell.date = dt.date();
            cell.time = dt.time();
        }
        break;
    }
    case ExportColumn::Kind::Plain:
        break;
    }
    return cell;
}

} // namespace

ExportCell ExportCell::from(const QVariant &value, ExportColumn::Kind kind)
{
    ExportCell cell;
    const int type = value.typeId();
    // An invalid or null variant returns the cell as constructed, whatever the column's kind.
    if (type == QMetaType::UnknownType || value.isNull())
        return cell;
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = type == QMetaType::Double ? *static_cast<const double *>(value.constData()) : value.toDouble();
        if (std::isfinite(d)) {
            cell.type = Type::Number;
            cell.number = d == 0 ? 0.0 : d; // never a negative zero
        } else {
            // Infinities and NaN have no decimal digits to write, so they go out as words.
            cell.type = Type::Text;
            cell.ownText = std::isnan(d) ? QStringLiteral("NaN")
                                      : (d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
        }
        return cell;
    }
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Up to 9223372036854775807 the value fits a qint64 and stays exact. One more goes to
        // double, which carries 53 significant bits, so the low digits of such large values may be
        // rounded.
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max())) {
            cell.type = Type::Integer;
            cell.integer = value.toLongLong();
        } else {
            cell.type = Type::Number;
            cell.number = double(value.toULongLong());
        }
        return cell;
    case QMetaType::QDate:
        if (value.toDate().isValid()) {
            cell.type = Type::Date;
            cell.date = value.toDate();
        }
        return cell;
    case QMetaType::QDateTime: {
        // The wall-clock fields as delivered: no conversion through a time zone.
        const QDateTime dt = value.toDateTime();
        if (dt.isValid()) {
            cell.type = Type::DateTime;
            cell.date = dt.date();
            cell.time = dt.time();
        }
        return cell;
    }
    case QMetaType::QString:
        // The view points into the QString inside value, so the caller must keep that variant
        // alive and unchanged while it uses the cell.
        return fromText(*static_cast<const QString *>(value.constData()), kind);
    default:
        // The unsigned 64-bit types are handled above, since toLongLong() cannot hold their upper
        // half.
        if (isIntegerType(type)) {
            cell.type = Type::Integer;
            cell.integer = value.toLongLong();
            return cell;
        }
        cell.type = Type::Text;
        // displayText() makes a new string, so the cell has to own it instead of viewing it.
        cell.ownText = displayText(value);
        return cell;
    }
}

} // namespace consumo
