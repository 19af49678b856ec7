#pragma once

#include "export/ExportColumn.h"

#include <QDate>
#include <QTime>
#include <QVariant>

namespace consumo {

// A value read as what it is for a spreadsheet, the same way for every
// output format.
struct ExportCell {
    enum class Type {
        Empty,       // null
        Integer,     // m_integer
        Number,      // m_number, a finite floating-point number
        NumericText, // m_text holds plain decimal digits as the server sent them; m_number their value
        Date,        // m_date
        DateTime,    // m_date and m_time
        Text,        // m_text
    };

    Type type = Type::Empty;
    qint64 integer = 0;
    double number = 0;
    QDate date;
    QTime time;
    QString text;

    // Text of a number column is read as a number when it is one, text of a
    // date column as a date when it is an ISO date; other text stays text.
    static ExportCell from(const QVariant &value, ExportColumn::Kind kind);
};

} // namespace consumo
