#pragma once

#include <QByteArray>

namespace consumo {

// The rule "no password on the command line" over a libpq connection string
// or URI, decided by libpq's own parser (PQconninfoParse): whatever libpq
// would take as a password, empty ones included, is refused. Messages never
// quote the string, nor pass on libpq's parse messages (they quote values):
// it may hold a password.
class ConnectionStringCheck {
public:
    // Throws UsageError for a string libpq cannot read, or one from which
    // libpq reads a password (empty ones included), also inside a "dbname"
    // that is itself a connection string.
    static void refusePassword(const QByteArray &conninfo);
};

} // namespace consumo
