#include "cli/BatchConnection.h"

#include "cli/CommandLine.h"
#include "cli/ConnectionStringCheck.h"
#include "cli/Interruption.h"
#include "cli/UsageError.h"
#include "base/DatabaseError.h"
#include "data/DatabaseMessages.h"

#include <libpq-fe.h>

#include <vector>

namespace consumo {

BatchConnection::BatchConnection(const ConnectionOptions &options)
{
    ConnectionStringCheck::refusePassword(options.conninfo.toUtf8());
    const QByteArray service = options.service.toUtf8();
    const QByteArray conninfo = options.conninfo.toUtf8();
    const QByteArray application = CommandLine::programName().toUtf8();
    // The "dbname" value is expanded as a connection string. The client
    // encoding is whatever the session has (PGCLIENTENCODING, the database's
    // own): the data layer reads every encoding the module reads.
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
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PgConnection(PQconnectdbParams(keys.data(), values.data(), 1));
    if (!m_conn)
        throw DatabaseError(QStringLiteral("Memória insuficiente para abrir a conexão com o banco de dados."));
    // libpq's text quotes values of the string and of the service file: never
    // passed on as it is (a URI's values are never quoted back at all).
    if (PQstatus(m_conn.get()) != CONNECTION_OK)
        throw DatabaseError(DatabaseMessages::connectFailed(m_conn.get(), !conninfo.contains("://")),
                            QStringLiteral("08001"));
    // Made now, before any statement, so that a signal can cancel one.
    m_cancel.reset(PQgetCancel(m_conn.get()));
    Interruption::setCancel(m_cancel.get());
}

BatchConnection::~BatchConnection() { Interruption::setCancel(nullptr); }

} // namespace consumo
