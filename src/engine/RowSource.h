#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace consumo {

// What the report engine reads: a fixed set of rows with named columns.
// Column names are matched without regard to case, as the layouts spell them
// in upper case and the server answers in lower case.
class RowSource {
public:
    virtual ~RowSource() = default;

    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // -1 when there is no such column.
    virtual int fieldIndex(const QString &name) const;
    // Null when the row or the column does not exist.
    QVariant value(int row, const QString &field) const;
};

} // namespace consumo
