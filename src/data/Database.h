#pragma once

#include "data/DatabaseMessages.h"
#include "data/PgHandles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace consumo {

// A named connection registered under an alias (found without regard to case).
// It holds nothing, or a borrowed connection (the host's, attached; never
// closed), or one of its own opened from its parameter list (owned; closed by
// close() and by the destructor), on which it runs the after-connect handler.
// Which of the three it holds is the one state isAttached(), isConnected()
// and handle() read.
//
// Parameters are NAME=VALUE lines; the first "=" splits, lookup ignores case,
// and the first of repeated names wins. "SERVER NAME" is a libpq service name
// (a bare word) or a connection string or URI; "USER NAME" and "PASSWORD" are
// the login, each passed as a keyword of its own, so that no part of the login
// is ever read as part of the server's text. Other parameters are configuration.
//
// A lost connection (the server stopped, or ended the session) is told as
// such, in Portuguese, with what to do. One of its own is opened again by the
// next statement. A borrowed one is never reset here: its session (role,
// company, settings, temporary rows) is the lender's, and a reset would hand
// the lender a different session under the same handle; the lender
// reconnects it, and the next statement finds it working again.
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

    // Borrows the handle (after closing a connection of its own); never closes
    // it. A null handle leaves nothing held. lender: who brings it back when
    // it is lost (the host's, or the batch program's own).
    void attach(PGconn *handle, DatabaseMessages::Owner lender = DatabaseMessages::Owner::Host);
    void detach();                 // forgets a borrowed handle
    void close();                  // detaches or closes the connection of its own
    bool isAttached() const { return std::holds_alternative<PgConnectionRef>(m_conn); }
    bool isConnected() const { return !std::holds_alternative<std::monostate>(m_conn); }

    // The live connection; opens one of its own when nothing is attached, or
    // when its own was lost. Throws DatabaseError for a borrowed one that is
    // lost (saying who reconnects it).
    PGconn *connection();
    // The error for a statement that failed because its connection is gone
    // (libpq says so, or the server said it ends the session: SQL states 57P01
    // to 57P03), with libpq's text as detail; none while it still works.
    std::optional<QString> lostConnectionMessage(PGconn *conn, const QString &libpqText,
                                                 const QByteArray &sqlState = {}) const;
    PGconn *handle() const;   // null when nothing is held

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
    std::variant<std::monostate, PgConnectionRef, PgConnection> m_conn;
    AfterConnect m_afterConnect;
    DatabaseMessages::Owner m_lender = DatabaseMessages::Owner::Host;
};

} // namespace consumo
