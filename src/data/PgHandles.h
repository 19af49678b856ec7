#pragma once

#include <libpq-fe.h>

#include <utility>

namespace consumo {

// Owns one libpq object and frees it with Free when it goes or is replaced.
// Move-only: exactly one object frees a handle. Header-only, so the host
// program, which links libpq and none of the module, owns its handles so too.
template <typename T, auto Free>
class PgHandle {
public:
    PgHandle() = default;
    explicit PgHandle(T *handle) noexcept : m_handle(handle) {}
    ~PgHandle() { reset(); }
    PgHandle(PgHandle &&other) noexcept : m_handle(other.release()) {}
    PgHandle &operator=(PgHandle &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    PgHandle(const PgHandle &) = delete;
    PgHandle &operator=(const PgHandle &) = delete;

    T *get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != nullptr; }

    // Frees the object held, if any, and holds handle instead.
    void reset(T *handle = nullptr) noexcept
    {
        if (T *old = std::exchange(m_handle, handle))
            Free(old);
    }
    // Gives the object up without freeing it.
    T *release() noexcept { return std::exchange(m_handle, nullptr); }

private:
    T *m_handle = nullptr;
};

// A connection, closed with PQfinish.
using PgConnection = PgHandle<PGconn, &PQfinish>;
// A result; to be read by several objects it is shared as a whole (see QueryResult).
using PgResult = PgHandle<PGresult, &PQclear>;
// What PQcancel needs to ask the server to stop a connection's statement.
using PgCancel = PgHandle<PGcancel, &PQfreeCancel>;
// The option list of PQconninfoParse, PQconninfo and PQconndefaults.
using PgConninfoOptions = PgHandle<PQconninfoOption, &PQconninfoFree>;
// Memory libpq allocated for the caller (an unescaped bytea, an error text).
template <typename T>
using PgMemory = PgHandle<T, &PQfreemem>;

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

} // namespace consumo
