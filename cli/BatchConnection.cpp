#include "cli/BatchConnection.h"

#include "cli/CommandLine.h"
#include "cli/UsageError.h"
#include "base/DatabaseError.h"

#include <libpq-fe.h>

#include <vector>

namespace consumo {

void BatchConnection::checkNoPassword(const QString &conninfo)
{
    if (conninfo.isEmpty())
        return;
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("memória insuficiente");
        PQfreemem(error);
        throw UsageError(QStringLiteral("Cadeia de conexão inválida em --conexao: %1").arg(reason));
    }
    bool password = false;
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            password = true;
    }
    PQconninfoFree(options);
    if (password)
        throw UsageError(QStringLiteral(
            "A cadeia de conexão em --conexao traz uma senha, e uma senha nunca vai na linha de comando: "
            "use a variável PGPASSWORD, o arquivo ~/.pgpass ou o arquivo de serviços do PostgreSQL."));
}

BatchConnection::BatchConnection(const ConnectionOptions &options)
{
    checkNoPassword(options.conninfo);
    const QByteArray service = options.service.toUtf8();
    const QByteArray conninfo = options.conninfo.toUtf8();
    const QByteArray application = CommandLine::programName().toUtf8();
    // The "dbname" value is expanded as a connection string; a later setting
    // overrides what it says, so the client encoding is the program's own.
    std::vector<const char *> keys{"fallback_application_name"};
    std::vector<const char *> values{application.constData()};
    if (!options.service.isEmpty()) {
        keys.push_back("service");
        values.push_back(service.constData());
    }
    if (!options.conninfo.isEmpty()) {
        keys.push_back("dbname");
        values.push_back(conninfo.constData());
    }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PgConnection(PQconnectdbParams(keys.data(), values.data(), 1));
    if (!m_conn)
        throw DatabaseError(QStringLiteral("Memória insuficiente para abrir a conexão com o banco de dados."));
    if (PQstatus(m_conn.get()) != CONNECTION_OK)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(m_conn.get())).trimmed());
}

BatchConnection::~BatchConnection() = default;

} // namespace consumo
