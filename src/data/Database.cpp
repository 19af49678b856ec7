/*
 * Keeps named connections in one registry and hands statements a live handle. The alias leads to
 * the object, whose connection() returns the handle held, opening or reopening one of its own when
 * needed. Opening turns the stored parameter lines into libpq keywords, connects, stores the
 * connection and then runs the after-connect handler. Whatever is held lives in one variant, so
 * replacing its value is what releases the previous connection.
 */
#include "data/Database.h"

#include "base/DatabaseError.h"

#include <QList>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <vector>

namespace consumo {

namespace {
QList<Database *> &registry()
{
    // Built on first use, so a Database created during static initialisation already finds a list
    // to join.
    static QList<Database *> list;
    return list;
}

QString paramName(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Without "=" the whole line is the name; " USER NAME =ana" gives "USER NAME".
    return (eq < 0 ? line : line.left(eq)).trimmed();
}
} // namespace

Database::Database(const QString &aliasName) : m_alias(aliasName) { registry().append(this); }

Database::~Database()
{
    close();
    registry().removeAll(this);
}

Database *Database::find(const QString &aliasName)
{
    // Nothing stops two objects sharing an alias: the one registered first answers until it is
    // destroyed.
    for (Database *db : registry())
        if (db->m_alias.compare(aliasName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void Database::attach(PGconn *handle, DatabaseMessages::Owner lender)
{
    // Releasing first means a null handle ends with nothing held, not with the previous
    // connection.
    close();
    m_lender = lender;
    if (handle)
        m_conn = PgConnectionRef(handle);
}

void Database::detach()
{
    // A connection of its own is left open here; close() is the call that ends either kind.
    if (isAttached())
        m_conn = std::monostate();
}

void Database::close() { m_conn = std::monostate(); }

PGconn *Database::handle() const
{
    if (const auto *own = std::get_if<PgConnection>(&m_conn))
        return own->get();
    if (const auto *lent = std::get_if<PgConnectionRef>(&m_conn))
        return lent->get();
    return nullptr;
}

PGconn *Database::connection()
{
    if (!isConnected())
        open();
    PGconn *conn = handle();
    // PQstatus() tells what libpq last learned and asks the server nothing. A session ended since
    // the last use still passes here and fails in the statement, the case lostConnectionMessage()
    // covers.
    if (PQstatus(conn) == CONNECTION_BAD) {
        if (!isAttached()) {
            // Ours, lost: a new one, prepared as the first was.
            open();
            // open() released the lost connection, so a pointer kept from an earlier call is no
            // longer valid.
            return handle();
        }
        // Without a word to the server: libpq would only say "no connection
        // to the server".
        throw DatabaseError(DatabaseMessages::connectionLost(QString(), m_lender), DatabaseMessages::lostState());
    }
    return conn;
}

std::optional<QString> Database::lostConnectionMessage(PGconn *conn, const QString &libpqText,
                                                       const QByteArray &sqlState) const
{
    // These states count even while libpq still reports a good connection, because the server's
    // last message can be read before its closed socket is noticed.
    const bool ending = sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03";
    if (!conn || (PQstatus(conn) != CONNECTION_BAD && !ending))
        return std::nullopt;
    // m_lender keeps its value after a detach, so it is consulted only while something is
    // attached.
    return DatabaseMessages::connectionLost(libpqText,
                                            isAttached() ? m_lender : DatabaseMessages::Owner::Module);
}

QString Database::paramsText() const
{
    QString text;
    for (const QString &line : m_params)
        text += line + QStringLiteral("\r\n");
    return text;
}

void Database::setParamsText(const QString &text)
{
    m_params.clear();
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // "A=1\r\nB=2\r\n" splits into "A=1", "B=2" and an empty piece, which is dropped; paramsText()
    // then gives the same text back.
    for (const QString &line : lines)
        if (!line.isEmpty())
            m_params.append(line);
}

bool Database::hasParam(const QString &name) const
{
    // Tells a parameter with an empty value from a missing one, which paramValue() cannot.
    for (const QString &line : m_params)
        if (paramName(line).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString Database::paramValue(const QString &name) const
{
    for (const QString &line : m_params) {
        if (paramName(line).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" splits and blanks are kept: "PASSWORD=a=b " gives "a=b ".
        return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return QString();
}

QList<std::pair<QByteArray, QByteArray>> Database::connectionKeywords() const
{
    QList<std::pair<QByteArray, QByteArray>> keywords;
    const QString server = paramValue(QStringLiteral("SERVER NAME")).trimmed();
    if (!server.isEmpty()) {
        const bool connectionString = server.contains(QLatin1Char('=')) || server.contains(QStringLiteral("://"));
        keywords.append({connectionString ? "dbname" : "service", server.toUtf8()});
    }
    // After the server's text, so that they override a login written in it.
    const QString user = paramValue(QStringLiteral("USER NAME"));
    if (!user.isEmpty())
        keywords.append({"user", user.toUtf8()});
    const QString password = paramValue(QStringLiteral("PASSWORD"));
    if (!password.isEmpty())
        keywords.append({"password", password.toUtf8()});
    return keywords;
}

void Database::open()
{
    close();
    // The two pointer arrays below point into this list's bytes, so it must outlive the connect
    // call.
    const QList<std::pair<QByteArray, QByteArray>> keywords = connectionKeywords();
    std::vector<const char *> names;
    std::vector<const char *> values;
    for (const auto &[name, value] : keywords) {
        names.push_back(name.constData());
        values.push_back(value.constData());
    }
    // libpq reads the names up to a null one.
    names.push_back(nullptr);
    values.push_back(nullptr);
    // The 1 makes libpq expand a connection string or URI passed as dbname. A failed attempt still
    // returns an object carrying the error text, so conn must live until the message is built.
    PgConnection conn(PQconnectdbParams(names.data(), values.data(), 1));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        // A URI's values are never quoted back: a misplaced ":" or "/" can
        // turn part of its password into a host, a port or a name.
        const QString server = paramValue(QStringLiteral("SERVER NAME")).trimmed();
        throw DatabaseError(DatabaseMessages::connectFailed(conn.get(), !server.contains(QStringLiteral("://"))),
                            QStringLiteral("08001"));
    }
    // Stored before the handler runs, so that a handler calling connection() gets this one instead
    // of opening another.
    m_conn = std::move(conn);
    if (m_afterConnect) {
        try {
            m_afterConnect(*this);
        } catch (...) {
            // A session the handler could not prepare is not kept; the next connection() opens a
            // new one and runs the handler again.
            close();
            throw;
        }
    }
}

} // namespace consumo
