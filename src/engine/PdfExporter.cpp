/*
 * Turns a ready document, or a report generated on the fly, into a PDF through QPdfWriter and
 * QPainter. The two write overloads differ in the callback that hands out the next page and share
 * the rest: a SafeFileWriter is opened, the pages are painted into its device, and the commit
 * comes last. An exception on the way skips the commit.
 */
#include "engine/PdfExporter.h"

#include "engine/PageRenderer.h"
#include "engine/PageStream.h"
#include "engine/Report.h"
#include "base/ModuleError.h"
#include "base/SafeFileWriter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <functional>

namespace consumo {

namespace {

constexpr int kResolution = 600;

void drawPages(const QString &title, const QSizeF &paperSize, QIODevice &device, const QString &path,
               const std::function<bool(Page &)> &nextPage)
{
    QPdfWriter writer(&device);
    writer.setResolution(kResolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Consumo por Objeto de Custo"));
    const QPageSize size(paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    // Declared after the writer, so that an exception from nextPage destroys the painter while its
    // device still exists.
    QPainter painter;
    if (!painter.begin(&writer))
        throw ModuleError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(path));
    Page page;
    for (bool first = true; nextPage(page); first = false) {
        // begin() has already opened the first page. Asking for a new one after painting instead
        // would leave a blank page at the end.
        if (!first)
            writer.newPage();
        // The scale is in pixels per millimetre: 600 / 25.4 is about 23.62.
        PageRenderer::paint(painter, page, kResolution / 25.4);
    }
    if (!painter.end())
        throw ModuleError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(path));
}

// Draws pages into the file while nextPage hands one out. The file is put in
// place whole, or not at all (FileWriteError).
void writePages(const QString &title, const QSizeF &paperSize, const QString &path,
                const std::function<bool(Page &)> &nextPage)
{
    SafeFileWriter out = SafeFileWriter::forPath(path);
    out.open();
    drawPages(title, paperSize, out.device(), path, nextPage);
    out.commit();
}

} // namespace

void PdfExporter::write(const PageDocument &document, const QString &path)
{
    int next = 0;
    writePages(document.title, document.paperSize, path, [&](Page &page) {
        if (next >= document.pageCount())
            return false;
        page = document.pages.at(next++);
        return true;
    });
}

void PdfExporter::write(Report &report, const QString &path)
{
    PageStream stream(report);
    writePages(report.layout().title, report.layout().paperSize, path, [&](Page &page) {
        if (!stream.hasNext())
            return false;
        // One page is held at a time; the next call overwrites it.
        page = stream.next().page;
        return true;
    });
}

} // namespace consumo
