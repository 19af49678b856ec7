#pragma once

#include "cli/BatchOptions.h"
#include "data/PgHandles.h"

namespace consumo {

// The program's own database connection, which it owns (a PgConnection) and
// closes; the session that attaches it only borrows it. A service name and a
// connection string (or URI) go to libpq as separate values, the string
// expanded in place of the database name; settings not given come from the
// PG* environment, the service file and ~/.pgpass. The client encoding is the
// session's own, read by the data layer's encoding rules. While it is open, a
// signal cancels the statement it runs (see Interruption).
class BatchConnection {
public:
    // Throws UsageError for a connection string that carries a password or
    // that libpq cannot read, DatabaseError when the connection fails.
    explicit BatchConnection(const ConnectionOptions &options);
    ~BatchConnection();
    BatchConnection(const BatchConnection &) = delete;
    BatchConnection &operator=(const BatchConnection &) = delete;

    PGconn *handle() const { return m_conn.get(); }

private:
    PgConnection m_conn;
    PgCancel m_cancel;   // freed before the connection closes; Interruption borrows it
};

} // namespace consumo
