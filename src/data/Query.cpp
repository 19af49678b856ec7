/*
 * Runs a statement through Statement::send() and walks its held result by row index: next() stops
 * at rowCount(), which eof() takes as the end, and setRecNo() clamps into the same range.
 */
#include "data/Query.h"

namespace consumo {

Query::Query(const QString &databaseName) : Statement(databaseName) {}

void Query::open()
{
    Sent sent = send(false);
    setResult(std::make_shared<const QueryResult>(std::move(sent.result)));
}

void Query::execSQL() { send(false); }

void Query::close() { setResult(nullptr); }

bool Query::isEmpty() const { return rowCount() == 0; }

bool Query::eof() const { return currentRow() >= rowCount(); }

void Query::next()
{
    if (currentRow() < rowCount())
        setCurrentRow(currentRow() + 1);
}

void Query::first() { setCurrentRow(0); }

void Query::setRecNo(int row) { setCurrentRow(qBound(0, row, rowCount())); }

} // namespace consumo
