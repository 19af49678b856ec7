/*
 * Feeds pages one at a time to a PdfPageWriter, either from a finished document or from a report
 * still being generated. Each source is wrapped in a callback that fills a page or returns false
 * at the end, so one loop serves both. The path overloads open a file writer, pass its device to
 * the device overloads and commit afterwards.
 */
#include "pdf/PdfExporter.h"

#include "engine/PageStream.h"
#include "pdf/PdfPageWriter.h"
#include "engine/Report.h"
#include "base/ModuleError.h"
#include "base/SafeFileWriter.h"

#include <QFileDevice>
#include <functional>

namespace consumo {

namespace {

QString deviceName(const QIODevice &device)
{
    // Only a file device has a name to show in error messages; other devices give an empty one.
    if (const auto *file = qobject_cast<const QFileDevice *>(&device))
        return file->fileName();
    return QString();
}

// Writes pages into the open device while nextPage hands one out.
void writePages(const QString &title, const QSizeF &paperSize, QIODevice &device,
                const std::function<bool(Page &)> &nextPage)
{
    const QString name = deviceName(device);
    if (!device.isOpen() || !device.isWritable())
        throw ModuleError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(name));
    PdfPageWriter writer(device, name, title, paperSize);
    Page page;
    // The same Page is overwritten on each round, so a report's pages do not pile up here.
    while (nextPage(page))
        writer.addPage(page);
    writer.finish();
}

// The file is put in place whole, or not at all (FileWriteError): never
// through a link, never over a file of someone else.
void writeFile(const QString &path, const std::function<void(QIODevice &)> &write)
{
    SafeFileWriter out = SafeFileWriter::forPath(path);
    out.open();
    write(out.device());
    // An exception from write() leaves before this line, so a half-written file is not committed.
    out.commit();
}

} // namespace

void PdfExporter::write(const PageDocument &document, QIODevice &device)
{
    // Lives outside the callback because it must keep its value between calls.
    int next = 0;
    writePages(document.title, document.paperSize, device, [&](Page &page) {
        if (next >= document.pageCount())
            return false;
        page = document.pages.at(next++);
        return true;
    });
}

void PdfExporter::write(const PageDocument &document, const QString &path)
{
    writeFile(path, [&](QIODevice &device) { write(document, device); });
}

void PdfExporter::write(Report &report, QIODevice &device)
{
    PageStream stream(report);
    writePages(report.title(), report.layout().paperSize, device, [&](Page &page) {
        if (!stream.hasNext())
            return false;
        page = stream.next().page;
        return true;
    });
}

void PdfExporter::write(Report &report, const QString &path)
{
    writeFile(path, [&](QIODevice &device) { write(report, device); });
}

} // namespace consumo
