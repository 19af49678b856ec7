// What a name longer than its box costs: ppReport_FOM to PDF over the same
// rows twice in one run, once with the usual names and once with every
// fiftieth material named by 100 000 characters (a name pasted by mistake,
// or hostile). The long names can show only what their boxes hold, so the
// second report should cost about what the first does.
// Each figure: milliseconds per report, min / median / max over the rounds,
// and the ratio long / usual per round.
//
// Usage: bench_long_names [--rounds N] [rows]   (default 2000 rows, 3 rounds)
#include "BenchSupport.h"

#include "pdf/PdfExporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace consumo;
using namespace consumo::bench;

namespace {

MemoryRowSource withLongNames(int count)
{
    const MemoryRowSource usual = rowsFor(count);
    MemoryRowSource rows(usual.fieldNames());
    QString longName;
    while (longName.size() < 100000)
        longName += QStringLiteral("PARAFUSO SEXTAVADO ");
    longName.truncate(100000);
    for (int i = 0; i < count; ++i) {
        QVariantList row;
        for (int c = 0; c < usual.fieldNames().size(); ++c)
            row << usual.value(i, c);
        if (i % 50 == 0)
            row[3] = longName;
        rows.addRow(row);
    }
    return rows;
}

QString spread(QList<qreal> v)
{
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 / %2 / %3")
        .arg(v.first(), 0, 'f', 2)
        .arg(v.at(v.size() / 2), 0, 'f', 2)
        .arg(v.last(), 0, 'f', 2);
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int rounds = 3;
    int count = 2000;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = qMax(3, args.at(++i).toInt());
        else
            count = qMax(100, args.at(i).toInt());
    }
    QTemporaryDir dir;
    QTextStream out(stdout);
    const MemoryRowSource usualRows = rowsFor(count);
    const MemoryRowSource longRows = withLongNames(count);
    Report usual = fomReport(usualRows);
    Report hostile = fomReport(longRows);
    PdfExporter::write(usual, dir.filePath("warm.pdf"));

    out << "load at start: " << loadAverage() << "\n";
    QList<qreal> usualMs, longMs, ratio;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        t.start();
        PdfExporter::write(usual, dir.filePath("usual.pdf"));
        usualMs << t.nsecsElapsed() / 1e6;
        t.restart();
        PdfExporter::write(hostile, dir.filePath("long.pdf"));
        longMs << t.nsecsElapsed() / 1e6;
        ratio << longMs.last() / usualMs.last();
    }
    out << "rows " << count << ", names of 100 000 characters " << (count + 49) / 50 << ", rounds " << rounds << "\n";
    out << "  ms per report, min / median / max\n";
    out << "  usual names: " << spread(usualMs) << "\n";
    out << "  long names:  " << spread(longMs) << "\n";
    out << "  long / usual, per round: " << spread(ratio) << "\n";
    out << "load at end: " << loadAverage() << "\n";
    return 0;
}
