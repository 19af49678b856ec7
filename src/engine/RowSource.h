#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace consumo {

// What the report engine reads: rows with named columns, by number from 0.
// Column names are matched without regard to case, as the layouts spell them
// in upper case and the server answers in lower case.
//
// A source may hold every row (a whole result, rows in memory) or read them
// front to back as they are asked for, holding only a window: the engine asks
// whether a row exists instead of counting first, and says which rows it is
// done with (release), so such a source can drop them.
class RowSource {
public:
    virtual ~RowSource() = default;

    // The rows in all when known without reading them; -1 otherwise.
    virtual int rowCount() const = 0;
    // Whether there is a row `row`; a forward source reads up to it to answer.
    virtual bool hasRow(int row) const { return row >= 0 && row < rowCount(); }
    // No row before `before` will be asked for again, except the first, which
    // layouts print on every page. Only a generation that never goes back
    // says so; a source that holds every row ignores it.
    virtual void release(int before) const { Q_UNUSED(before); }
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // -1 when there is no such column.
    virtual int fieldIndex(const QString &name) const;
    // Null when the row or the column does not exist.
    QVariant value(int row, const QString &field) const;
};

} // namespace consumo
