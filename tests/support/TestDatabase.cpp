/*
 * Gives a suite its own PostgreSQL database: the constructor removes a leftover of the same name,
 * copies the template and connects, and the destructor drops the copy. Both work through a
 * short-lived connection to the postgres database, since a session cannot drop the database it is
 * in. The member exec and scalar pass the main connection to their static forms, which turn server
 * errors into exceptions.
 */
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <stdexcept>

namespace consumo::test {

namespace {
QString templateName()
{
    const QByteArray t = qgetenv("CONSUMO_TEMPLATE_DB");
    return t.isEmpty() ? QStringLiteral("consumo_template") : QString::fromUtf8(t);
}

PgConnPtr connectTo(const QString &conninfo)
{
    PgConnPtr c(PQconnectdb(conninfo.toUtf8().constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("connection failed: ") + PQerrorMessage(c.get()));
    return c;
}
} // namespace

TestDatabase::TestDatabase(const QString &suiteName)
{
    QString base = suiteName.toLower();
    // Leaves only characters that need no quotes in SQL: "Report-Rows" in process 4242 becomes
    // t_report_rows_4242. The process id keeps parallel runs apart.
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    m_name = QStringLiteral("t_%1_%2").arg(base).arg(QCoreApplication::applicationPid());
    PgConnPtr admin = connectTo(QStringLiteral("dbname=postgres"));
    exec(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
    exec(admin.get(), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, templateName()));
    m_conn = connectTo(connectionString());
}

TestDatabase::~TestDatabase()
{
    // The fixture's own connection closes first; FORCE ends those handed out by connect() that are
    // still open.
    m_conn = PgConnPtr();
    try {
        PgConnPtr admin = connectTo(QStringLiteral("dbname=postgres"));
        exec(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (...) {
    }
}

QString TestDatabase::connectionString() const { return QStringLiteral("dbname=%1").arg(m_name); }

PgConnPtr TestDatabase::connect() const { return connectTo(connectionString()); }

void TestDatabase::exec(const QString &sql) const { exec(m_conn.get(), sql); }

void TestDatabase::exec(PGconn *conn, const QString &sql)
{
    const PgResult r(PQexec(conn, sql.toUtf8().constData()));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.get()));
}

QString TestDatabase::scalar(const QString &sql) const { return scalar(m_conn.get(), sql); }

QString TestDatabase::scalar(PGconn *conn, const QString &sql)
{
    const PgResult r(PQexec(conn, sql.toUtf8().constData()));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.get()));
    if (PQntuples(r.get()) > 0 && !PQgetisnull(r.get(), 0, 0))
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    return QString();
}

void TestDatabase::execFile(const QString &relativePath) const
{
    const QString dir = QString::fromUtf8(qgetenv("CONSUMO_SOURCE_DIR"));
    QFile f(dir + QLatin1Char('/') + relativePath);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + f.fileName().toStdString());
    // The file goes as one string, so its statements share a transaction unless it contains its
    // own transaction commands.
    exec(QString::fromUtf8(f.readAll()));
}

} // namespace consumo::test
