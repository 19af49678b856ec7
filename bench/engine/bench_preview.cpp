// The preview over pages on demand, through ppReport_FOM, at several result
// sizes in one run: time from Execute to the first page painted in the
// viewer, time until the last page is painted, resident memory after
// browsing to the last page and after writing the PDF page by page, and the
// PDF's time next to the plain-drawing floor (the same text items drawn
// straight onto a QPdfWriter; only the drawing is timed).
//
// Each size runs in a process of its own, so that what one size leaves in
// the allocator does not flatter the next.
//
// Usage: bench_preview [rows ...]     (default: 1000 100000 400000)
//        bench_preview --one ROWS     (one size; prints one line of figures)
#include "BenchSupport.h"

#include "engine/PageStream.h"
#include "engine/PagedDocument.h"
#include "pdf/PdfExporter.h"
#include "forms/PageViewer.h"
#include "forms/TF_Preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

using namespace consumo;
using namespace consumo::bench;

namespace {

struct Browse {
    qreal firstPaintMs = -1;
    qreal lastPaintMs = -1;
    int pages = 0;
    long rssAtLastPage = 0;
    long trimmedAtLastPage = 0;
    long liveAtLastPage = 0;
};

// Opens the preview, waits for page 1 on screen, goes to the last page and
// waits for it on screen, then closes the window.
Browse browse(Report &report)
{
    Browse result;
    TF_Preview preview;
    PageViewer *viewer = preview.viewer();
    QElapsedTimer clock;
    bool askedForLast = false;
    QObject::connect(viewer, &PageViewer::pagePainted, &preview, [&](int number) {
        if (result.firstPaintMs < 0) {
            result.firstPaintMs = clock.nsecsElapsed() / 1e6;
            askedForLast = true;
            QTimer::singleShot(0, viewer, &PageViewer::lastPage);
            return;
        }
        PagedDocument *doc = preview.document();
        if (askedForLast && doc && doc->isComplete() && number == doc->pageCount() && result.lastPaintMs < 0) {
            result.lastPaintMs = clock.nsecsElapsed() / 1e6;
            result.pages = doc->pageCount();
            result.rssAtLastPage = residentKiB("VmRSS:");
            result.liveAtLastPage = liveHeapKiB();
            result.trimmedAtLastPage = trimmedResidentKiB();
            QTimer::singleShot(0, &preview, &QWidget::close);
        }
    });
    clock.start();
    preview.Execute(report);
    return result;
}

struct Export {
    qreal pdfMs = 0;
    qreal floorMs = 0;
    long rssAfterPdf = 0;
};

Export exportPdf(Report &report, const QString &dir)
{
    Export result;
    QElapsedTimer clock;
    clock.start();
    PdfExporter::write(report, dir + QStringLiteral("/engine.pdf"));
    result.pdfMs = clock.nsecsElapsed() / 1e6;
    result.rssAfterPdf = residentKiB("VmRSS:");

    // The floor over the same pages, laid out one at a time outside the clock.
    QPdfWriter writer(dir + QStringLiteral("/floor.pdf"));
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    PageStream stream(report);
    qint64 drawing = 0;
    for (bool first = true; stream.hasNext(); first = false) {
        const Page page = stream.next().page;
        clock.restart();
        if (!first)
            writer.newPage();
        drawTexts(painter, page);
        drawing += clock.nsecsElapsed();
    }
    clock.restart();
    painter.end();
    drawing += clock.nsecsElapsed();
    result.floorMs = drawing / 1e6;
    return result;
}

int runOne(int count)
{
    QTemporaryDir dir;
    {
        // Warm-up: fonts, glyph caches, widgets, the PDF writer.
        const MemoryRowSource rows = rowsFor(200);
        Report report = fomReport(rows);
        browse(report);
        exportPdf(report, dir.path());
    }
    const MemoryRowSource rows = rowsFor(count);
    Report report = fomReport(rows);
    const long liveRows = liveHeapKiB();
    const long trimmedRows = trimmedResidentKiB();
    const long rssRows = residentKiB("VmRSS:");
    const Browse b = browse(report);
    const Export e = exportPdf(report, dir.path());
    std::printf("%d %d %.1f %.1f %ld %ld %ld %.1f %.1f %ld %ld %ld %ld %ld\n", count, b.pages, b.firstPaintMs,
                b.lastPaintMs, rssRows, b.rssAtLastPage, e.rssAfterPdf, e.pdfMs, e.floorMs, residentKiB("VmHWM:"),
                trimmedRows, b.trimmedAtLastPage, liveRows, b.liveAtLastPage);
    return b.pages > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.first() == QLatin1String("--one"))
        return runOne(args.at(1).toInt());

    QList<int> sizes;
    for (const QString &a : args)
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {1000, 100000, 400000};
    QTextStream out(stdout);
    out << "rows | pages | first page painted ms | last page painted ms | RSS growth at last page MiB"
           " (trimmed; live heap) | RSS growth after PDF MiB | PDF ms | floor ms | PDF / floor\n";
    struct Line { int rows; qreal first; qreal growth; qreal trimmed; qreal live; };
    QList<Line> lines;
    for (int size : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QStringLiteral("--one"), QString::number(size)});
        child.waitForFinished(-1);
        const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(' ');
        if (child.exitCode() != 0 || f.size() < 14) {
            out << size << ": failed\n";
            return 1;
        }
        const long rssRows = f.at(4).toLong();
        const qreal growth = (f.at(5).toLong() - rssRows) / 1024.0;
        const qreal growthPdf = (f.at(6).toLong() - rssRows) / 1024.0;
        const qreal trimmed = (f.at(11).toLong() - f.at(10).toLong()) / 1024.0;
        const qreal live = (f.at(13).toLong() - f.at(12).toLong()) / 1024.0;
        out << f.at(0) << " | " << f.at(1) << " | " << f.at(2) << " | " << f.at(3) << " | "
            << QString::number(growth, 'f', 1) << " (" << QString::number(trimmed, 'f', 1) << "; "
            << QString::number(live, 'f', 1) << ") | " << QString::number(growthPdf, 'f', 1) << " | " << f.at(7)
            << " | " << f.at(8) << " | " << QString::number(f.at(7).toDouble() / f.at(8).toDouble(), 'f', 2) << "\n";
        out.flush();
        lines << Line{size, f.at(2).toDouble(), growth, trimmed, live};
    }
    if (lines.size() > 1) {
        out << "first page, largest / smallest: " << lines.last().first / lines.first().first << " (target <= 2)\n";
        out << "memory growth, largest / smallest: RSS " << lines.last().growth / lines.first().growth
            << ", trimmed RSS " << lines.last().trimmed / lines.first().trimmed << ", live heap "
            << lines.last().live / lines.first().live << " (target <= 1.5)\n";
    }
    return 0;
}
