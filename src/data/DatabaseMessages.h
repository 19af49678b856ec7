#pragma once

#include <QString>
#include <QStringList>

typedef struct pg_conn PGconn;

namespace consumo {

// What the user reads when the connection itself fails: our Portuguese text
// saying what happened and what to do, libpq's own text after it as detail.
// libpq's texts quote values of the connection string and of the service
// file ("invalid integer value "..." for connection option "port""), and a
// mistyped string can put part of a password in any of them: those values
// are never passed on as they are.
class DatabaseMessages {
public:
    // Who can bring a lost connection back.
    enum class Owner {
        Module,    // a connection the module opened: it opens another by itself
        Host,      // the host's, lent to the module: the host reconnects
        Program,   // the batch program's: the next run connects again
    };

    // A connection that could not be opened. valuesShown: the values libpq
    // took from the settings may be quoted (a service name or keyword
    // string); false for a URI, whose misplaced ":" or "/" can turn part of
    // a password into a host, a port or a database name.
    static QString connectFailed(PGconn *conn, bool valuesShown);
    // The connection was lost while in use (the server stopped, or ended the
    // session).
    static QString connectionLost(const QString &libpqText, Owner owner);
    // SQL state given to the lost-connection error (connection_failure).
    static QString lostState() { return QStringLiteral("08006"); }

    // libpq's text as lines of a detail: tab indents and blank lines gone.
    static QString detail(const QString &libpqText);
    // libpq's connection text with every quoted value hidden except those
    // in shownValues.
    static QString maskQuoted(const QString &libpqText, const QStringList &shownValues);
};

} // namespace consumo
