#pragma once

#include "data/PgHandles.h"

#include <QString>
#include <QStringList>

// The host's own database session: its connection (which it owns and closes)
// and the session parameter rows it leaves for the module.
class HostSession {
public:
    // conninfo: a libpq connection string or URI (may be empty); dbname, when
    // not empty, overrides its database. Both go to libpq as separate values,
    // so no quoting is needed for either.
    HostSession(const QString &conninfo, const QString &dbname);
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    bool isOk() const;
    QString errorMessage() const;
    PGconn *handle() const { return m_conn.get(); }

    // What an ERP session has before any module runs: the application role,
    // the language settings and the current company.
    bool prepareErpSession(double company);
    // Writes one "*BDE*NAME" row per parameter, in order.
    bool writeSessionRows(const QStringList &nameValueLines);
    // A trivial round trip: tells whether the connection still works.
    bool ping();
    // Session parameter rows still waiting for the module; -1 when the count fails.
    int pendingSessionRows();
    QString lastError() const { return m_lastError; }

    // The server part of the connection string (host, port, database), without
    // the user or any password: what the module needs for a connection of its own.
    // Values are quoted, so a socket folder with blanks survives.
    QString serverName() const;
    // A value of a libpq connection string: in single quotes, with quotes and
    // backslashes escaped.
    static QString quoted(const QString &value);
    QString userName() const;

private:
    // Takes the result; keeps its error text when the status is not the one expected.
    bool succeeded(consumo::PgResult result, int expectedStatus);

    consumo::PgConnection m_conn;
    QString m_lastError;
};
