#include "cli/BatchSession.h"

#include "data/Query.h"
#include "data/Statements.h"

namespace consumo {

BatchSession::BatchSession(const ConnectionOptions &options, double company) : m_connection(options)
{
    Database &database = m_dataModule.Database1();
    database.attach(m_connection.handle());
    Query q(database.aliasName());
    for (const char *statement : {"set_role", "set_nls_parameters"}) {
        loadDataStatement(q, QString::fromLatin1(statement));
        q.execSQL();
    }
    m_dataModule.SetEmpresa(sessionCompany(company));
}

BatchSession::~BatchSession() { m_dataModule.Database1().detach(); }

} // namespace consumo
