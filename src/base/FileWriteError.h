#pragma once

#include "base/ModuleError.h"

namespace consumo {

// A file that could not be written, or put in place, at the path it names.
// The message is one Portuguese sentence naming the path and the reason.
class FileWriteError : public ModuleError {
public:
    FileWriteError(const QString &message, const QString &path) : ModuleError(message), m_path(path) {}
    const QString &path() const noexcept { return m_path; }

private:
    QString m_path;
};

} // namespace consumo
