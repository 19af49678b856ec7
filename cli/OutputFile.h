#pragma once

#include "base/SafeFileWriter.h"

#include <QString>

namespace consumo {

class Report;

// The file named by --saida: its format by its extension, and the safe
// writer that puts it in place. The temporary file beside the target exists
// from open() on, so whatever ends the run (a failure, a signal) removes what
// the run created; an existing file is replaced only once the new one is
// complete.
class OutputFile {
public:
    enum class Format { Pdf, Csv, Xlsx };

    // path: as given, never resolved. Throws UsageError for an extension other
    // than .pdf, .csv or .xlsx.
    explicit OutputFile(const QString &path);

    const QString &path() const { return m_path; }
    Format format() const { return m_format; }

    // Refuses (FileWriteError) a target that is a link, a device, a FIFO, a
    // folder or another user's file, or a folder that takes no new file, before
    // any work; creates the temporary file.
    void open();
    SafeFileWriter &writer() { return m_writer; }

    // The layout through the engine's PDF writer into the temporary file,
    // then put in place. Throws FileWriteError when the file cannot be written.
    void writePdf(Report &report);

private:
    QString m_path;
    Format m_format = Format::Pdf;
    SafeFileWriter m_writer;
};

} // namespace consumo
