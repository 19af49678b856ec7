#include "data/Database.h"

#include "data/DatabaseError.h"

#include <QList>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace consumo {

namespace {
QList<Database *> &registry()
{
    static QList<Database *> list;
    return list;
}

QString paramName(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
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
    for (Database *db : registry())
        if (db->m_alias.compare(aliasName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void Database::attach(PGconn *handle)
{
    close();
    m_conn = handle;
    m_owned = false;
}

void Database::detach()
{
    if (!m_owned)
        m_conn = nullptr;
}

void Database::close()
{
    if (m_owned && m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_owned = false;
}

PGconn *Database::connection()
{
    if (!m_conn)
        open();
    return m_conn;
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
    for (const QString &line : lines)
        if (!line.isEmpty())
            m_params.append(line);
}

bool Database::hasParam(const QString &name) const
{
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
        return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return QString();
}

namespace {
QString quoteConnValue(const QString &v)
{
    QString q = v;
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}
} // namespace

QString Database::connectionString(bool forDisplay) const
{
    QStringList parts;
    const QString server = paramValue(QStringLiteral("SERVER NAME")).trimmed();
    if (!server.isEmpty()) {
        // A value with "=" or a URI is a connection string; a bare word names a service.
        if (server.contains(QLatin1Char('=')) || server.contains(QStringLiteral("://")))
            parts << server;
        else
            parts << QStringLiteral("service=") + quoteConnValue(server);
    }
    const QString user = paramValue(QStringLiteral("USER NAME"));
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + quoteConnValue(user);
    const QString password = paramValue(QStringLiteral("PASSWORD"));
    if (!password.isEmpty() && !forDisplay)
        parts << QStringLiteral("password=") + quoteConnValue(password);
    return parts.join(QLatin1Char(' '));
}

void Database::open()
{
    close();
    const QByteArray conninfo = connectionString().toUtf8();
    PGconn *conn = PQconnectdb(conninfo.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw DatabaseError(message);
    }
    m_conn = conn;
    m_owned = true;
    if (m_afterConnect) {
        try {
            m_afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

} // namespace consumo
