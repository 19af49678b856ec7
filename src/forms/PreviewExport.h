#pragma once

#include <QString>
#include <functional>

namespace consumo {

// Saving the previewed report as a file. The layer that opens the preview
// supplies it: the preview asks the user for the file, this writes it.
class PreviewExport {
public:
    enum class Format { Pdf, Csv, Xlsx };
    // Told the rows read so far and the rows in all, now and then while a
    // file is written. An exception thrown from it stops the export: no file
    // is left, and an existing one stays as it was.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    virtual ~PreviewExport() = default;

    // The file name to propose, without folder or extension.
    virtual QString proposedName() const = 0;
    // Writes the report to path: the file is complete or not there, and an
    // existing file is replaced only by a complete one. Throws ModuleError
    // with a message for the user.
    virtual void write(Format format, const QString &path, const Progress &progress) = 0;
};

} // namespace consumo
