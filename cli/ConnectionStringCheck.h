#pragma once

#include <QByteArray>

namespace consumo {

// The rule "no password on the command line" over a libpq connection string
// or URI, with every occurrence of every setting looked at (libpq keeps only
// the last one, so "password=x password=" would hide the first). Messages
// never quote the string: it may hold a password.
class ConnectionStringCheck {
public:
    // Throws UsageError for a string libpq cannot read, or one that gives a
    // password anywhere (empty ones included), also inside a "dbname" that is
    // itself a connection string.
    static void refusePassword(const QByteArray &conninfo);
};

} // namespace consumo
