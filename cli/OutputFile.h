#pragma once

#include <QString>

namespace consumo {

class Report;

// The file named by --saida: its format by its extension, and the PDF writer.
// A file is replaced only once it is complete, so a failure leaves an
// existing one as it was.
class OutputFile {
public:
    enum class Format { Pdf, Csv, Xlsx };

    // Throws UsageError for an extension other than .pdf, .csv or .xlsx.
    explicit OutputFile(const QString &path);

    const QString &path() const { return m_path; }
    Format format() const { return m_format; }

    // Tells before any work whether the file can be created in its folder;
    // throws OutputFileError when not. Leaves nothing behind.
    void checkWritable() const;
    // The layout through the report's printer path onto a PDF printer, as
    // the form prints it. Throws OutputFileError when the file cannot be written.
    void writePdf(Report &report) const;

private:
    QString m_path;
    Format m_format = Format::Pdf;
};

} // namespace consumo
