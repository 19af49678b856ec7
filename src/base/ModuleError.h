#pragma once

#include <QString>
#include <stdexcept>

namespace consumo {

// Base of the module's own exceptions: carries the message as Qt text so that
// Portuguese texts survive unchanged.
class ModuleError : public std::runtime_error {
public:
    explicit ModuleError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Message text of any exception, whatever its type.
QString exceptionMessage(const std::exception &e);

} // namespace consumo
