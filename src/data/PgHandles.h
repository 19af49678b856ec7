#pragma once

struct pg_conn;
typedef struct pg_conn PGconn;
struct pg_result;
typedef struct pg_result PGresult;

namespace consumo {

// Owns one libpq connection and closes it (PQfinish) when it goes or is
// replaced. Move-only: exactly one object closes a connection.
class PgConnection {
public:
    PgConnection() = default;
    explicit PgConnection(PGconn *conn) noexcept : m_conn(conn) {}
    ~PgConnection();
    PgConnection(PgConnection &&other) noexcept : m_conn(other.m_conn) { other.m_conn = nullptr; }
    PgConnection &operator=(PgConnection &&other) noexcept;
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    PGconn *get() const noexcept { return m_conn; }
    explicit operator bool() const noexcept { return m_conn != nullptr; }

private:
    PGconn *m_conn = nullptr;
};

// A connection owned by someone else (the host's): used, never closed. It must
// not outlive the connection; whoever lends it says when it goes.
class PgConnectionRef {
public:
    PgConnectionRef() = default;
    explicit PgConnectionRef(PGconn *conn) noexcept : m_conn(conn) {}

    PGconn *get() const noexcept { return m_conn; }
    explicit operator bool() const noexcept { return m_conn != nullptr; }

private:
    PGconn *m_conn = nullptr;
};

// Owns one libpq result and frees it (PQclear). Move-only; to be read by
// several objects it is shared as a whole (see Query).
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult *r) noexcept : m_res(r) {}
    ~PgResult();
    PgResult(PgResult &&other) noexcept : m_res(other.m_res) { other.m_res = nullptr; }
    PgResult &operator=(PgResult &&other) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;

    PGresult *get() const noexcept { return m_res; }
    explicit operator bool() const noexcept { return m_res != nullptr; }

private:
    PGresult *m_res = nullptr;
};

} // namespace consumo
