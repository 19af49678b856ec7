#pragma once

#include <QList>
#include <QString>

namespace consumo {

// One column of an export: which field of the rows it holds, its header and
// how its values are written.
struct ExportColumn {
    enum class Kind {
        Plain,    // no display format: each value is written as its type says
        Number,   // numeric display format: numbers, and numeric text, as numbers
        Date,     // date display format
        DateTime, // date and time display format
    };

    QString field;          // the statement's column name
    QString header;         // the caption the layout prints over it, or the field name
    Kind kind = Kind::Plain;
    QString displayFormat;  // the layout's mask ("#,0.00;-#,0.00"); empty for none
    QString cellFormat;     // the spreadsheet's number format ("#,##0.00"); empty for General
    // Decimals the display format prints (a number written as text rounds to
    // at most maxDecimals, keeping minDecimals); -1: every digit.
    int minDecimals = 0;
    int maxDecimals = -1;
};

} // namespace consumo
