/*
 * Supplies the benchmarks with process memory readings, generated rows, a report over those rows
 * and a bare text drawing to time as a floor. Rows are built first, then bound to a report that
 * the benchmark paginates or exports. No state is kept between calls.
 */
#include "BenchSupport.h"

#include <QDate>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <malloc.h>

namespace consumo::bench {

long residentKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The key must include its colon: "VmRSS:   5120 kB" leaves "5120 kB" after trimming,
        // hence 5120.
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long trimmedResidentKiB()
{
    // Trimming lowers later VmRSS readings too, so read the untrimmed figure first.
    malloc_trim(0);
    return residentKiB("VmRSS:");
}

long liveHeapKiB()
{
    const struct mallinfo2 info = mallinfo2();
    // Blocks obtained through mmap are counted apart in hblkhd.
    return long((info.uordblks + info.hblkhd) / 1024);
}

MemoryRowSource rowsFor(int count)
{
    MemoryRowSource rows({"DESC_FAMILIA", "DESC_OBJETO_CUSTO", "CODIGO_MATERIAL", "DESC_MATERIAL", "UND_MATERIAL",
                          "QUANTIDADE", "VALOR", "VALOR_UNITARIO_MEDIO", "P_DATA_INICIAL", "P_DATA_FINAL"});
    for (int i = 0; i < count; ++i) {
        const int family = i / 500;
        const int object = i / 50;
        // Runs from -2.5 to 3.5 and never hits zero, so value / quantity below stays defined.
        const double quantity = (i % 7) - 2.5;
        const double value = quantity * (10.0 + i % 13);
        rows.addRow({QStringLiteral("%1 - FAMILIA %1").arg(family + 1), QStringLiteral("%1 - OBJETO %1").arg(object + 1),
                     double(10000 + i % 3000), QStringLiteral("MATERIAL DE CONSUMO %1").arg(i % 3000), "UN",
                     quantity, value, value / quantity, QDate(2024, 1, 1), QDate(2024, 12, 31)});
    }
    return rows;
}

Report fomReport(const MemoryRowSource &rows)
{
    Report report = Report::fromFile(QStringLiteral(":/layouts/ppReport_FOM.json"));
    // Passes the caller's rows by address; the benchmarks keep them alive alongside the report.
    report.setRowSource(&rows);
    report.setLabelCaption(QStringLiteral("ppLabel8"), QStringLiteral("Usuário: BENCH"));
    return report;
}

void drawTexts(QPainter &painter, const Page &page)
{
    // Millimetres to dots at 600 dpi, the resolution callers must set on their writer.
    const qreal s = 600 / 25.4;
    for (const PageItem &item : page.items) {
        if (item.kind != PageItem::Kind::Text)
            continue;
        painter.setFont(item.font);
        // The point is the text's baseline, hence 2.5 mm below the box top.
        painter.drawText(QPointF(item.rect.left() * s, (item.rect.top() + 2.5) * s), item.text);
    }
}

qreal median(QList<qreal> values)
{
    std::sort(values.begin(), values.end());
    // Needs a non-empty list; four values give the third smallest, not a mean.
    return values.at(values.size() / 2);
}

} // namespace consumo::bench
