#pragma once

#include "data/Statement.h"

namespace consumo {

// A statement whose result is held whole on the client and read by index, so
// the shared connection is free again as soon as open() returns.
class Query : public Statement {
public:
    explicit Query(const QString &databaseName = QStringLiteral("Data_Base"));

    void open();      // runs a statement that returns rows
    void execSQL();   // runs a statement for its effect
    void close() override;

    bool isEmpty() const;
    bool eof() const;
    void next();
    void first();
    int recNo() const { return currentRow(); }
    void setRecNo(int row);

    int rowCount() const { return rowsHeld(); }
    Field fieldAt(int row, int column) const { return fieldAtRow(row, column); }
    QVariant value(int row, int column) const { return valueAt(row, column); }
    using Statement::value;
};

} // namespace consumo
