#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace consumo {

// A named connection registered under an alias (found without regard to case).
// It either attaches to a connection owned by someone else (the host's), which
// it never closes, or opens one of its own from its parameter list, running the
// after-connect handler on it.
//
// Parameters are NAME=VALUE lines; the first "=" splits, lookup ignores case,
// and the first of repeated names wins. "SERVER NAME" is a libpq service name
// (a bare word) or a connection string or URI; "USER NAME" and "PASSWORD" are
// the login, each passed as a keyword of its own, so that no part of the login
// is ever read as part of the server's text. Other parameters are configuration.
class Database {
public:
    using AfterConnect = std::function<void(Database &)>;

    explicit Database(const QString &aliasName);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &aliasName() const { return m_alias; }

    // Registry of aliases.
    static Database *find(const QString &aliasName);

    void attach(PGconn *handle);   // borrows the handle; never closes it
    void detach();                 // forgets a borrowed handle
    void close();                  // detaches or closes the connection of its own
    bool isAttached() const { return m_conn && !m_owned; }
    bool isConnected() const { return m_conn != nullptr; }

    // The live connection; opens one of its own when nothing is attached.
    PGconn *connection();
    PGconn *handle() const { return m_conn; }

    QString paramsText() const;
    void setParamsText(const QString &text);
    const QStringList &params() const { return m_params; }
    QString paramValue(const QString &name) const;   // empty when missing
    bool hasParam(const QString &name) const;

    void setAfterConnect(AfterConnect handler) { m_afterConnect = std::move(handler); }

    // libpq keywords and values for a connection of its own, in order; a
    // connection string or URI comes as "dbname", which libpq expands.
    QList<std::pair<QByteArray, QByteArray>> connectionKeywords() const;

private:
    void open();

    QString m_alias;
    QStringList m_params;
    PGconn *m_conn = nullptr;
    bool m_owned = false;
    AfterConnect m_afterConnect;
};

} // namespace consumo
