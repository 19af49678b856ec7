#pragma once

#include "data/Statement.h"

namespace consumo {

// A statement whose rows are read once, front to back, as the server sends
// them (libpq's single-row mode): one row is held at a time, whatever the
// result's length. After open() the current row is the first; next() reads the
// next one, and eof() follows the last. The connection stays busy until the
// last row is read or the reading closes (which cancels the rest), so only a
// program that owns its connection and runs nothing else meanwhile reads this
// way.
class ForwardQuery : public Statement {
public:
    explicit ForwardQuery(const QString &databaseName = QStringLiteral("Data_Base"));
    ~ForwardQuery() override;

    void open();
    void close() override;

    bool eof() const { return rowsHeld() == 0; }
    void next();
    // For a reader that asks for each row in turn: the first call keeps the
    // row open() made current, every later one reads the next; false at the end.
    bool read();

private:
    void fetch();
    void end(bool cancel);

    PGconn *m_streaming = nullptr;   // the connection while rows are still to come
    bool m_read = false;             // read() has given the current row
    ClientEncoding m_encoding;
    ServerDateText m_dates;
};

} // namespace consumo
