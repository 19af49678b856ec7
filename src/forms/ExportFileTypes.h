#pragma once

#include "forms/PreviewExport.h"

#include <QStringList>

namespace consumo {

// The file types the preview saves to, as the save dialog offers them, and
// which one a chosen name means.
class ExportFileTypes {
public:
    using Format = PreviewExport::Format;

    // One name filter per format, in the order of Format.
    static QStringList nameFilters();
    static QString nameFilter(Format format);
    static QString suffix(Format format);   // "pdf", "csv", "xlsx"

    // name with the format's extension in place of a known one, or added.
    static QString withSuffix(const QString &name, Format format);

    struct Choice {
        Format format = Format::Pdf;
        QString path;
    };
    // A path whose extension is one of the three keeps it and says the
    // format; any other gets the selected filter's extension added.
    static Choice choose(const QString &path, const QString &selectedFilter);

private:
    static bool formatOfSuffix(const QString &name, Format *format);
};

} // namespace consumo
