#pragma once

#include "base/ModuleError.h"

namespace consumo {

// A failure reported by the server or by libpq: the whole message text as the
// server produced it, plus the SQL state when there is one.
class DatabaseError : public ModuleError {
public:
    DatabaseError(const QString &message, const QString &sqlState = QString())
        : ModuleError(message), m_sqlState(sqlState) {}
    const QString &sqlState() const noexcept { return m_sqlState; }

private:
    QString m_sqlState;
};

} // namespace consumo
