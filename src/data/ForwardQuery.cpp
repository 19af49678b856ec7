#include "data/ForwardQuery.h"

namespace consumo {

ForwardQuery::ForwardQuery(const QString &databaseName) : Statement(databaseName) {}

ForwardQuery::~ForwardQuery() { end(true); }

void ForwardQuery::open()
{
    m_read = false;
    Sent sent = send(true);
    m_streaming = sent.conn;
    m_encoding = sent.result.encoding;
    m_dates = sent.result.dates;
    fetch();
}

void ForwardQuery::next()
{
    if (!eof())
        fetch();
}

bool ForwardQuery::read()
{
    if (m_read)
        next();
    m_read = true;
    return !eof();
}

// Takes the next row as the current one; at the end the last result (no rows,
// the columns still described) stays, and the connection is free again.
void ForwardQuery::fetch()
{
    if (!m_streaming)
        return;
    PgResult next(PQgetResult(m_streaming));
    const ExecStatusType status = next ? PQresultStatus(next.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
        setResult(std::make_shared<const QueryResult>(QueryResult{std::move(next), m_encoding, m_dates}));
        if (status == PGRES_TUPLES_OK)
            end(false);
        return;
    }
    const Failure failure = failureOf(m_streaming, next.get(), m_encoding);
    PGconn *conn = m_streaming;
    setResult(nullptr);
    end(false);   // reads what is left: a connection the server ended is known lost from here
    throw error(conn, failure);
}

// Reads whatever the server still sends, so the connection is free for the
// next statement; with cancel, asks the server to stop sending rows first.
void ForwardQuery::end(bool cancel)
{
    PGconn *conn = std::exchange(m_streaming, nullptr);
    if (!conn)
        return;
    if (cancel) {
        if (const PgCancel request{PQgetCancel(conn)}) {
            char reason[256];
            PQcancel(request.get(), reason, int(sizeof reason));
        }
    }
    while (const PgResult rest{PQgetResult(conn)})
        continue;
}

void ForwardQuery::close()
{
    end(true);
    setResult(nullptr);
}

} // namespace consumo
