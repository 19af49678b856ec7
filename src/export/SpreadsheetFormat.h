#pragma once

#include "export/ExportColumn.h"

namespace consumo {

// Display formats of the layouts ("#,0.00;-#,0.00", "dd/mm/yyyy hh:nn") read as
// spreadsheet number formats ("#,##0.00", "dd/mm/yyyy hh:mm").
class SpreadsheetFormat {
public:
    static ExportColumn::Kind kindOf(const QString &displayFormat);
    // Empty for a mask that is neither numeric nor a date.
    static QString fromDisplayFormat(const QString &displayFormat);

    // The decimals the first section of a numeric mask prints ("#,0.00": 2 and
    // 2, "0.0#": 1 and 2); 0 and -1 for a mask that is not numeric.
    static void decimalsOf(const QString &displayFormat, int *minDecimals, int *maxDecimals);

    static QString dateFormat();      // "dd/mm/yyyy"
    static QString dateTimeFormat();  // "dd/mm/yyyy hh:mm:ss"
};

} // namespace consumo
