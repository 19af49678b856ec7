// The engine's PDF through ppReport_FOM next to two references over the very
// same text items, in one run, at several result sizes:
//  - engine:  PdfExporter::write(Report&) as the batch program runs it
//             (pagination page by page plus the PDF);
//  - painter: the same pagination drawn by PageRenderer onto a QPdfWriter,
//             as the PDF was written before it had a writer of its own;
//  - qt:      the text items drawn straight onto a QPdfWriter (the floor of
//             any QPainter-based writer);
//  - minimal: a plain content-stream writer (text operators with a standard
//             font, one deflate stream per page), the least a PDF costs.
// Each figure is microseconds per text item; min/median/max over the rounds.
// Also prints how the process's memory grows with a kept page model, and the
// load average before and after each size.
// --only engine|minimal runs that side alone in the rounds (after the same
// warm-up), for instruction counts under callgrind: the rounds run inside
// roundEngine and roundMinimal, so --toggle-collect='*roundEngine*' counts the
// engine's write and nothing else.
//
// Usage: bench_engine_pdf [--rounds N] [--batch-allocator] [--only engine|minimal] [rows ...]
//        (default 20000 100000, 3 rounds)
#include "BenchSupport.h"

#include "engine/PageRenderer.h"
#include "engine/PageStream.h"
#include "pdf/PdfExporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <malloc.h>
#include <zlib.h>

using namespace consumo;
using namespace consumo::bench;

namespace {

// The QPdfWriter floor: every text item of the model drawn at its place, nothing else.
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

// The report's pages drawn through QPainter, page by page.
void writeThroughPainter(Report &report, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    PageStream stream(report);
    for (bool first = true; stream.hasNext(); first = false) {
        if (!first)
            writer.newPage();
        PageRenderer::paint(painter, stream.next().page, 600 / 25.4);
    }
}

void number(QByteArray &out, double v)
{
    char buf[32];
    out.append(buf, qsnprintf(buf, sizeof buf, "%.2f", v));
}

// The minimal writer: what any PDF of these items must do at least.
void writeMinimal(const PageDocument &doc, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray out = "%PDF-1.4\n";
    qint64 written = 0;
    QList<qint64> offsets(3, 0);
    auto object = [&](int number, const QByteArray &body) {
        if (number > offsets.size())
            offsets.resize(number);
        offsets[number - 1] = written + out.size();
        out += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<</Type/Catalog/Pages 2 0 R>>");
    object(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>");
    QByteArray content;
    QByteArray packed;
    QByteArray kids;
    const double s = 72.0 / 25.4;
    for (const Page &page : doc.pages) {
        content.clear();
        content += "BT\n";
        for (const PageItem &item : page.items) {
            if (item.kind != PageItem::Kind::Text)
                continue;
            content += "/F1 ";
            number(content, item.font.pointSizeF());
            content += " Tf 1 0 0 1 ";
            number(content, item.rect.left() * s);
            content += ' ';
            number(content, 842 - (item.rect.top() + 2.5) * s);
            content += " Tm(";
            const QByteArray text = item.text.toLatin1();
            for (char c : text) {
                if (c == '(' || c == ')' || c == '\\')
                    content += '\\';
                content += c;
            }
            content += ")Tj\n";
        }
        content += "ET\n";
        uLongf size = compressBound(uLong(content.size()));
        packed.resize(qsizetype(size));
        compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(content.constData()),
                  uLong(content.size()), Z_DEFAULT_COMPRESSION);
        const int contents = int(offsets.size()) + 1;
        object(contents, "<</Length " + QByteArray::number(qulonglong(size)) + "/Filter/FlateDecode>>\nstream\n"
                             + QByteArray(packed.constData(), qsizetype(size)) + "\nendstream");
        object(contents + 1, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources<</Font<</F1 3 0 R>>>>/Contents "
                                 + QByteArray::number(contents) + " 0 R>>");
        kids += QByteArray::number(contents + 1) + " 0 R ";
        if (out.size() > (1 << 18)) {
            written += file.write(out);
            out.clear();
        }
    }
    object(2, "<</Type/Pages/Kids[" + kids + "]/Count " + QByteArray::number(doc.pageCount()) + ">>");
    const qint64 xref = written + out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<</Size " + QByteArray::number(offsets.size() + 1) + "/Root 1 0 R>>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    file.write(out);
}

// Kept out of line so that callgrind can collect exactly these calls.
Q_NEVER_INLINE void roundEngine(Report &report, const QString &path)
{
    PdfExporter::write(report, path);
}

Q_NEVER_INLINE void roundMinimal(const PageDocument &doc, const QString &path)
{
    writeMinimal(doc, path);
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

struct Figures {
    QList<qreal> engine, painter, qt, minimal;
};

QString spread(QList<qreal> v)
{
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 / %2 / %3")
        .arg(v.first(), 0, 'f', 2)
        .arg(v.at(v.size() / 2), 0, 'f', 2)
        .arg(v.last(), 0, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int rounds = 3;
    QString only;
    QList<int> sizes;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--only") && i + 1 < args.size())
            only = args.at(++i);
        else if (args.at(i) == QLatin1String("--batch-allocator")) {
            // As the batch program sets it up (cli/main.cpp).
            mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
            mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
            mallopt(M_TOP_PAD, 16 * 1024 * 1024);
        } else
            sizes << args.at(i).toInt();
    }
    if (sizes.isEmpty())
        sizes = {20000, 100000};
    QTemporaryDir dir;
    QTextStream out(stdout);

    {
        // Warm-up: fonts, glyph caches, resources.
        const MemoryRowSource rows = rowsFor(500);
        Report report = fomReport(rows);
        const PageDocument model = report.generate();
        PdfExporter::write(report, dir.filePath("warm.pdf"));
        drawFloor(model, dir.filePath("warmfloor.pdf"));
        writeMinimal(model, dir.filePath("warmminimal.pdf"));
        writeThroughPainter(report, dir.filePath("warmpainter.pdf"));
    }

    if (!only.isEmpty() && only != QLatin1String("engine") && only != QLatin1String("minimal"))
        qFatal("--only takes engine or minimal");

    for (int count : sizes) {
        const QString loadBefore = loadAverage();
        const long rssStart = residentKiB("VmRSS:");
        const MemoryRowSource rows = rowsFor(count);
        const long rssRows = residentKiB("VmRSS:");
        Report report = fomReport(rows);
        QElapsedTimer t;
        t.start();
        PageDocument model = report.generate();
        const qreal firstPaginate = t.nsecsElapsed() / 1e3;
        const long rssModel = residentKiB("VmRSS:");
        qsizetype items = 0;
        qsizetype texts = 0;
        for (const Page &p : model.pages) {
            items += p.items.size();
            for (const PageItem &item : p.items)
                texts += item.kind == PageItem::Kind::Text;
        }

        if (!only.isEmpty()) {
            for (int r = 0; r < rounds; ++r) {
                if (only == QLatin1String("engine"))
                    roundEngine(report, dir.filePath("engine.pdf"));
                else
                    roundMinimal(model, dir.filePath("minimal.pdf"));
            }
            out << "rows " << count << ", text items " << texts << ", rounds " << rounds << ", " << only
                << " only\n";
            out.flush();
            continue;
        }

        Figures f;
        for (int r = 0; r < rounds; ++r) {
            t.restart();
            roundEngine(report, dir.filePath("engine.pdf"));
            f.engine << t.nsecsElapsed() / 1e3 / texts;

            t.restart();
            writeThroughPainter(report, dir.filePath("painter.pdf"));
            f.painter << t.nsecsElapsed() / 1e3 / texts;

            t.restart();
            drawFloor(model, dir.filePath("qt.pdf"));
            f.qt << t.nsecsElapsed() / 1e3 / texts;

            t.restart();
            roundMinimal(model, dir.filePath("minimal.pdf"));
            f.minimal << t.nsecsElapsed() / 1e3 / texts;
        }
        QList<qreal> ratio, before;
        for (int r = 0; r < rounds; ++r) {
            ratio << f.engine.at(r) / f.minimal.at(r);
            before << f.painter.at(r) / f.minimal.at(r);
        }
        out << "rows " << count << ", pages " << model.pageCount() << ", page items " << items << ", text items "
            << texts << ", rounds " << rounds << "\n";
        out << "  load average before: " << loadBefore << ", after: " << loadAverage() << "\n";
        out << "  us per text item, min / median / max\n";
        out << "  engine (paginate + PDF): " << spread(f.engine) << "   (paginate alone, once: "
            << QString::number(firstPaginate / texts, 'f', 2) << ")\n";
        out << "  through QPainter:        " << spread(f.painter) << "\n";
        out << "  QPdfWriter floor:        " << spread(f.qt) << "\n";
        out << "  minimal writer:          " << spread(f.minimal) << "\n";
        out << "  engine / minimal, per round: " << spread(ratio) << "\n";
        out << "  through QPainter / minimal, per round: " << spread(before) << "\n";
        out << "  engine file " << QFile(dir.filePath("engine.pdf")).size() / 1024 << " KiB, QPdfWriter "
            << QFile(dir.filePath("qt.pdf")).size() / 1024 << " KiB, minimal "
            << QFile(dir.filePath("minimal.pdf")).size() / 1024 << " KiB\n";
        out << "  memory KiB: start " << rssStart << ", with rows " << rssRows << ", with model " << rssModel
            << "; bytes of resident growth per page item " << (rssModel - rssRows) * 1024.0 / qMax<qsizetype>(1, items)
            << "\n";
        out.flush();
    }
    return 0;
}
