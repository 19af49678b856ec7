/*
 * Ties each export format to its extension and its line in the save dialog, and works out which
 * format a typed path means. The recognition of extensions, the filter list and the match of the
 * picked filter all walk kFormats, so a new format has to go there as well as into both switches.
 * An extension in the path outranks the picked filter.
 */
#include "forms/ExportFileTypes.h"

#include <QFileInfo>

namespace consumo {

namespace {

constexpr ExportFileTypes::Format kFormats[] = {ExportFileTypes::Format::Pdf, ExportFileTypes::Format::Csv,
                                                ExportFileTypes::Format::Xlsx};

} // namespace

QString ExportFileTypes::suffix(Format format)
{
    switch (format) {
    case Format::Pdf:
        return QStringLiteral("pdf");
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    }
    return QString();
}

QString ExportFileTypes::nameFilter(Format format)
{
    switch (format) {
    case Format::Pdf:
        return QStringLiteral("Documento PDF (*.pdf)");
    case Format::Csv:
        return QStringLiteral("Texto CSV separado por ponto e vírgula (*.csv)");
    case Format::Xlsx:
        return QStringLiteral("Planilha do Excel (*.xlsx)");
    }
    return QString();
}

QStringList ExportFileTypes::nameFilters()
{
    QStringList out;
    for (Format f : kFormats)
        out << nameFilter(f);
    return out;
}

bool ExportFileTypes::formatOfSuffix(const QString &name, Format *format)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype slash = name.lastIndexOf(u'/');
    // For "/tmp/.pdf" the slash is at 4 and the dot at 5, so it is refused; "a.pdf" has them at -1
    // and 1 and passes.
    if (dot <= slash + 1)   // no extension, or a hidden name that is all extension
        return false;
    const QString ext = name.mid(dot + 1);
    for (Format f : kFormats) {
        if (ext.compare(suffix(f), Qt::CaseInsensitive) == 0) {
            *format = f;
            return true;
        }
    }
    return false;
}

QString ExportFileTypes::withSuffix(const QString &name, Format format)
{
    Format known;
    // "julho.PDF" becomes "julho.xlsx" for Xlsx, while "v1.2" keeps its unknown ending and becomes
    // "v1.2.xlsx".
    if (formatOfSuffix(name, &known))
        return name.left(name.lastIndexOf(u'.') + 1) + suffix(format);
    return name + u'.' + suffix(format);
}

ExportFileTypes::Choice ExportFileTypes::choose(const QString &path, const QString &selectedFilter)
{
    Choice choice;
    // On failure choice.format is left untouched, so a filter that matches nothing ends up as PDF.
    if (formatOfSuffix(path, &choice.format)) {
        choice.path = path;
        return choice;
    }
    for (Format f : kFormats)
        if (selectedFilter == nameFilter(f))
            choice.format = f;
    choice.path = path + u'.' + suffix(choice.format);
    return choice;
}

} // namespace consumo
