// Times a 20 000-row result through ppReport_FOM to PDF (pagination plus
// drawing) next to a floor measured in the same run: the same text items
// drawn straight onto a QPdfWriter, with no layout work. Also prints how the
// process's memory grows with the page model.
//
// Usage: bench_engine_pdf [rows] [rounds]
#include "BenchSupport.h"

#include "engine/PdfExporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>

using namespace consumo;
using namespace consumo::bench;

namespace {

// The floor: every text item of the model drawn at its place, nothing else.
void drawFloor(const PageDocument &doc, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        drawTexts(painter, doc.pages.at(i));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    QTemporaryDir dir;
    QTextStream out(stdout);

    const long rssStart = residentKiB("VmRSS:");
    const MemoryRowSource rows = rowsFor(count);
    const long rssRows = residentKiB("VmRSS:");
    Report report = fomReport(rows);

    // Warm-up: fonts, glyph caches, resources.
    PageDocument model = report.generate();
    PdfExporter::write(model, dir.filePath("warm.pdf"));
    drawFloor(model, dir.filePath("warmfloor.pdf"));

    qsizetype items = 0;
    for (const Page &p : model.pages)
        items += p.items.size();

    QList<qreal> engine, paginate, floor;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        PageDocument doc = report.generate();
        const qreal pag = t.nsecsElapsed() / 1e6;
        PdfExporter::write(doc, dir.filePath("engine.pdf"));
        engine << t.nsecsElapsed() / 1e6;
        paginate << pag;

        t.restart();
        drawFloor(model, dir.filePath("floor.pdf"));
        floor << t.nsecsElapsed() / 1e6;
    }
    const long rssModel = residentKiB("VmRSS:");
    model = PageDocument();
    const long peak = residentKiB("VmHWM:");

    out << "rows " << count << ", pages " << report.generate().pageCount() << ", page items " << items << "\n";
    out << "engine (paginate + PDF), median ms: " << median(engine) << "  (paginate alone " << median(paginate) << ")\n";
    out << "floor (same texts straight to QPdfWriter), median ms: " << median(floor) << "\n";
    out << "ratio engine/floor: " << median(engine) / median(floor) << "\n";
    out << "memory KiB: start " << rssStart << ", with rows " << rssRows << ", with model " << rssModel
        << ", peak " << peak << "\n";
    out << "bytes of resident growth per page item: " << (rssModel - rssRows) * 1024.0 / qMax<qsizetype>(1, items)
        << "\n";
    return 0;
}
