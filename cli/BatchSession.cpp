/*
 * Attaches the program's own connection to the data module, prepares it for the company and
 * detaches it on destruction.
 */
#include "cli/BatchSession.h"

namespace consumo {

BatchSession::BatchSession(const ConnectionOptions &options, qint64 company) : m_connection(options)
{
    m_dataModule.Database1().attach(m_connection.handle(), DatabaseMessages::Owner::Program);
    m_dataModule.PreparaSessao(sessionCompany(company));
}

BatchSession::~BatchSession() { m_dataModule.Database1().detach(); }

} // namespace consumo
