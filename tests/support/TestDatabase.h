#pragma once

#include "data/PgHandles.h"

#include <QString>
#include <QStringList>

namespace consumo::test {

// Own one libpq connection or result: the module's own owning types.
using PgConnPtr = consumo::PgConnection;
using consumo::PgResult;

// A database of the suite's own, copied from the template that ./test loads
// (schema and reference rows, no demo data), dropped when the fixture goes.
// The server is the one named by the libpq environment (PGHOST, PGPORT, PGUSER).
class TestDatabase {
public:
    explicit TestDatabase(const QString &suiteName);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &name() const { return m_name; }
    QString connectionString() const;     // libpq keywords for this database
    PGconn *conn() const { return m_conn.get(); }
    PgConnPtr connect() const;            // another connection to the same database

    // Runs statements on conn(); throws std::runtime_error with the server's text.
    void exec(const QString &sql) const;
    static void exec(PGconn *conn, const QString &sql);
    // First column of the first row as text ("" for null or no row).
    QString scalar(const QString &sql) const;
    static QString scalar(PGconn *conn, const QString &sql);

    // Runs a SQL file of the project (path relative to the source folder).
    void execFile(const QString &relativePath) const;

private:
    QString m_name;
    PgConnPtr m_conn;
};

} // namespace consumo::test
