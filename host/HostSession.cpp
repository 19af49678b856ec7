#include "HostSession.h"

#include <libpq-fe.h>

HostSession::HostSession(const QString &conninfo) : m_conn(PQconnectdb(conninfo.toUtf8().constData())) {}

HostSession::~HostSession() { PQfinish(m_conn); }

bool HostSession::isOk() const { return PQstatus(m_conn) == CONNECTION_OK; }

QString HostSession::errorMessage() const { return QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(); }

bool HostSession::writeSessionRows(const QStringList &lines)
{
    int order = 1;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QByteArray name = (QStringLiteral("*BDE*") + line.left(eq)).toUtf8();
        const QByteArray value = line.mid(eq + 1).toUtf8();
        const QByteArray n = QByteArray::number(order++);
        const char *values[3] = {name.constData(), value.constData(), n.constData()};
        if (!succeeded(PQexecParams(m_conn,
                                    "INSERT INTO karvo.karvo_session (name, c_value, n_value) VALUES ($1, $2, $3)",
                                    3, nullptr, values, nullptr, nullptr, 0),
                       PGRES_COMMAND_OK))
            return false;
    }
    return true;
}

bool HostSession::prepareErpSession(double company)
{
    const QByteArray code = QByteArray::number(company, 'g', 17);
    const char *values[1] = {code.constData()};
    const char *statements[] = {"SET ROLE karvo_user", "CALL karvo.set_nls_parameters()"};
    for (const char *sql : statements)
        if (!succeeded(PQexec(m_conn, sql), PGRES_COMMAND_OK))
            return false;
    return succeeded(PQexecParams(m_conn, "SELECT pkg_karvo.set_empresa($1::numeric)", 1, nullptr, values,
                                  nullptr, nullptr, 0),
                     PGRES_TUPLES_OK);
}

bool HostSession::ping() { return succeeded(PQexec(m_conn, "SELECT 1"), PGRES_TUPLES_OK); }

bool HostSession::succeeded(PGresult *result, int expectedStatus)
{
    const bool ok = PQresultStatus(result) == expectedStatus;
    if (!ok)
        m_lastError = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    return ok;
}

QString HostSession::serverName() const
{
    QStringList parts;
    if (const char *h = PQhost(m_conn); h && *h)
        parts << QStringLiteral("host=%1").arg(QString::fromUtf8(h));
    if (const char *p = PQport(m_conn); p && *p)
        parts << QStringLiteral("port=%1").arg(QString::fromUtf8(p));
    if (const char *d = PQdb(m_conn); d && *d)
        parts << QStringLiteral("dbname=%1").arg(QString::fromUtf8(d));
    return parts.join(QLatin1Char(' '));
}

QString HostSession::userName() const { return QString::fromUtf8(PQuser(m_conn)); }
