// Times a 20 000-row result through ppReport_FOM to PDF (pagination plus
// drawing) next to a floor measured in the same run: the same text items
// drawn straight onto a QPdfWriter, with no layout work. Also prints how the
// process's memory grows with the page model.
//
// Usage: bench_engine_pdf [rows] [rounds]
#include "engine/MemoryRowSource.h"
#include "engine/PdfExporter.h"
#include "engine/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace consumo;

namespace {

// Resident memory in KiB, from /proc (the benchmark runs on Linux only).
long residentKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

MemoryRowSource rowsFor(int count)
{
    MemoryRowSource rows({"DESC_FAMILIA", "DESC_OBJETO_CUSTO", "CODIGO_MATERIAL", "DESC_MATERIAL", "UND_MATERIAL",
                          "QUANTIDADE", "VALOR", "VALOR_UNITARIO_MEDIO", "P_DATA_INICIAL", "P_DATA_FINAL"});
    // 50 materials per cost object, 10 cost objects per family.
    for (int i = 0; i < count; ++i) {
        const int family = i / 500;
        const int object = i / 50;
        const double quantity = (i % 7) - 2.5;
        const double value = quantity * (10.0 + i % 13);
        rows.addRow({QStringLiteral("%1 - FAMILIA %1").arg(family + 1), QStringLiteral("%1 - OBJETO %1").arg(object + 1),
                     double(10000 + i % 3000), QStringLiteral("MATERIAL DE CONSUMO %1").arg(i % 3000), "UN",
                     quantity, value, value / quantity, QDate(2024, 1, 1), QDate(2024, 12, 31)});
    }
    return rows;
}

Report loadReport(const MemoryRowSource &rows)
{
    Report report = Report::fromFile(QStringLiteral(":/layouts/ppReport_FOM.json"));
    report.setRowSource(&rows);
    report.setLabelCaption(QStringLiteral("ppLabel8"), QStringLiteral("Usuário: BENCH"));
    return report;
}

// The floor: every text item of the model drawn at its place, nothing else.
void drawFloor(const PageDocument &doc, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    const qreal s = 600 / 25.4;
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        for (const PageItem &item : doc.pages.at(i).items) {
            if (item.kind != PageItem::Kind::Text)
                continue;
            painter.setFont(item.font);
            painter.drawText(QPointF(item.rect.left() * s, (item.rect.top() + 2.5) * s), item.text);
        }
    }
}

qreal median(QList<qreal> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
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
    Report report = loadReport(rows);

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
