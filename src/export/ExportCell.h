#pragma once

#include "export/ExportColumn.h"

#include <QDate>
#include <QTime>
#include <QVariant>

namespace consumo {

// A value read as what it is for a spreadsheet, the same way for every
// output format. A cell may refer to the text inside the value it was made
// from: keep that value while the cell is in use.
struct ExportCell {
    enum class Type {
        Empty,       // null
        Integer,     // m_integer
        Number,      // m_number, a finite floating-point number
        NumericText, // text() holds plain decimal digits as the server sent them; number their value
        Date,        // date
        DateTime,    // date and time
        Text,        // text()
    };

    Type type = Type::Empty;
    qint64 integer = 0;
    double number = 0;
    QDate date;
    QTime time;
    QStringView view;  // text inside the value
    QString ownText;   // text made for the cell, when there is any

    QStringView text() const { return ownText.isNull() ? view : QStringView(ownText); }

    // Text of a number column is read as a number when it is one, text of a
    // date column as a date when it is an ISO date; other text stays text.
    static ExportCell from(const QVariant &value, ExportColumn::Kind kind);
};

} // namespace consumo
