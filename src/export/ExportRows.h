#pragma once

#include "export/ExportColumn.h"

#include <QStringList>
#include <QVariant>
#include <functional>

namespace consumo {

// Rows read once, front to back, as the export writers take them: a whole
// result held in memory and a result streamed from the server both fit.
// Values are QVariant: numbers as double or integer (or numeric text as the
// server sends it), dates as QDate, timestamps as QDateTime, null as null.
class ExportRows {
public:
    virtual ~ExportRows() = default;

    virtual QStringList fieldNames() const = 0;
    // Moves to the next row, the first one on the first call; false at the end.
    virtual bool next() = 0;
    // A field of the current row.
    virtual QVariant value(int field) const = 0;
    // Rows in all when known beforehand, for progress; -1 otherwise.
    virtual qint64 size() const { return -1; }

    // The field of each column, found by name without regard to case; throws
    // ExportError for a column the rows do not have.
    QList<int> fieldIndexes(const QList<ExportColumn> &columns) const;
};

// Told the rows written so far, now and then while a writer runs and once at
// the end. An exception thrown from it stops the export and leaves no file.
using ExportProgress = std::function<void(qint64 rowsWritten)>;

} // namespace consumo
