/*
 * Opens one libpq connection and sends over it, one blocking call at a time, the statements that
 * set up a session and leave parameter rows in a table. The constructor reports nothing itself, so
 * isOk() has to be asked before anything is sent. Statements pass through succeeded(), which keeps
 * the server's error text for lastError(); the row count does the same by hand. The remaining
 * methods read the connection's own settings back, quoted where they form a new connection string.
 */
#include "HostSession.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <vector>

HostSession::HostSession(const QString &conninfo, const QString &dbname)
{
    // Only the first "dbname", the connection string, is expanded; a later one
    // is a database name as it stands and overrides the string's.
    QList<QByteArray> keys;
    QList<QByteArray> values;
    if (!conninfo.isEmpty()) {
        keys << "dbname";
        values << conninfo.toUtf8();
    }
    if (!dbname.isEmpty()) {
        keys << "dbname";
        values << dbname.toUtf8();
    }
    // These arrays only borrow the bytes held by the two lists, which must stay alive and
    // unchanged until the connect call returns.
    std::vector<const char *> k;
    std::vector<const char *> v;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        k.push_back(keys.at(i).constData());
        v.push_back(values.at(i).constData());
    }
    // libpq stops reading at the null keyword.
    k.push_back(nullptr);
    v.push_back(nullptr);
    m_conn = consumo::PgConnection(PQconnectdbParams(k.data(), v.data(), conninfo.isEmpty() ? 0 : 1));
}

HostSession::~HostSession() = default;

bool HostSession::isOk() const { return PQstatus(m_conn.get()) == CONNECTION_OK; }

QString HostSession::errorMessage() const { return QString::fromUtf8(PQerrorMessage(m_conn.get())).trimmed(); }

bool HostSession::writeSessionRows(const QStringList &lines)
{
    int order = 1;
    for (const QString &line : lines) {
        // Splits at the first "=" only, so a value may hold more: "SERVER NAME=host='db'" gives
        // the name "*BDE*SERVER NAME" and the value "host='db'".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QByteArray name = (QStringLiteral("*BDE*") + line.left(eq)).toUtf8();
        const QByteArray value = line.mid(eq + 1).toUtf8();
        const QByteArray n = QByteArray::number(order++);
        const char *values[3] = {name.constData(), value.constData(), n.constData()};
        if (!succeeded(consumo::PgResult(PQexecParams(
                           m_conn.get(), "INSERT INTO karvo.karvo_session (name, c_value, n_value) VALUES ($1, $2, $3)",
                           3, nullptr, values, nullptr, nullptr, 0)),
                       PGRES_COMMAND_OK))
            return false;
    }
    return true;
}

bool HostSession::prepareErpSession(double company)
{
    // Seventeen significant digits carry a double exactly; 1 is sent as "1".
    const QByteArray code = QByteArray::number(company, 'g', 17);
    const char *values[1] = {code.constData()};
    // Both must end without returning rows, as PGRES_COMMAND_OK is expected; the SELECT below
    // returns one and so expects PGRES_TUPLES_OK.
    const char *statements[] = {"SET ROLE karvo_user", "CALL karvo.set_nls_parameters()"};
    for (const char *sql : statements)
        if (!succeeded(consumo::PgResult(PQexec(m_conn.get(), sql)), PGRES_COMMAND_OK))
            return false;
    return succeeded(consumo::PgResult(PQexecParams(m_conn.get(), "SELECT pkg_karvo.set_empresa($1::numeric)", 1,
                                                    nullptr, values, nullptr, nullptr, 0)),
                     PGRES_TUPLES_OK);
}

bool HostSession::ping() { return succeeded(consumo::PgResult(PQexec(m_conn.get(), "SELECT 1")), PGRES_TUPLES_OK); }

int HostSession::pendingSessionRows()
{
    const consumo::PgResult result(
        PQexec(m_conn.get(), "SELECT count(*) FROM karvo.karvo_session WHERE name LIKE '*BDE*%'"));
    // A failed query gives -1, so that it is not mistaken for zero rows left.
    const int count = PQresultStatus(result.get()) == PGRES_TUPLES_OK ? atoi(PQgetvalue(result.get(), 0, 0)) : -1;
    if (count < 0)
        m_lastError = QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
    return count;
}

bool HostSession::succeeded(consumo::PgResult result, int expectedStatus)
{
    // A success leaves the previous error text in place, so lastError() means something only right
    // after a failure.
    const bool ok = PQresultStatus(result.get()) == expectedStatus;
    if (!ok)
        m_lastError = QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
    return ok;
}

QString HostSession::serverName() const
{
    QStringList parts;
    if (const char *h = PQhost(m_conn.get()); h && *h)
        parts << QStringLiteral("host=") + quoted(QString::fromUtf8(h));
    if (const char *p = PQport(m_conn.get()); p && *p)
        parts << QStringLiteral("port=") + quoted(QString::fromUtf8(p));
    if (const char *d = PQdb(m_conn.get()); d && *d)
        parts << QStringLiteral("dbname=") + quoted(QString::fromUtf8(d));
    return parts.join(QLatin1Char(' '));
}

QString HostSession::quoted(const QString &value)
{
    QString out = value;
    // Backslashes go first; otherwise those added before quotes would be doubled too. The value
    // a'b becomes 'a\'b'.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString HostSession::userName() const { return QString::fromUtf8(PQuser(m_conn.get())); }
