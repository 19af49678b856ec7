#pragma once

#include "base/FileWriteError.h"
#include "base/ModuleError.h"

namespace consumo {

// An export that could not be completed: rows that do not fit the format,
// columns missing from the rows, a library failure.
class ExportError : public ModuleError {
public:
    using ModuleError::ModuleError;
};

// The output file (or the temporary file beside it) could not be created,
// written or put in place. Callers tell it apart from the other failures.
class OutputFileError : public ExportError {
public:
    OutputFileError(const QString &message, const QString &path)
        : ExportError(message), m_path(path) {}
    explicit OutputFileError(const FileWriteError &e) : ExportError(e.message()), m_path(e.path()) {}
    const QString &path() const noexcept { return m_path; }

private:
    QString m_path;
};

} // namespace consumo
