/*
 * Closes the connection or clears the result a handle owns when it is destroyed or assigned over;
 * the assigned-from handle is left null, so nothing is freed twice.
 */
#include "data/PgHandles.h"

#include <libpq-fe.h>

namespace consumo {

PgConnection::~PgConnection() { PQfinish(m_conn); }

PgConnection &PgConnection::operator=(PgConnection &&other) noexcept
{
    if (this != &other) {
        PQfinish(m_conn);
        m_conn = other.m_conn;
        other.m_conn = nullptr;
    }
    return *this;
}

PgResult::~PgResult() { PQclear(m_res); }

PgResult &PgResult::operator=(PgResult &&other) noexcept
{
    if (this != &other) {
        PQclear(m_res);
        m_res = other.m_res;
        other.m_res = nullptr;
    }
    return *this;
}

} // namespace consumo
