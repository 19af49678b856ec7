// Times the export writers over generated rows shaped like the detailed
// by-family statement (ppReport_FAnalitico's columns), next to floors measured
// in the same run:
//   floor      the very bytes of the CSV, prepared beforehand, written line by
//              line with plain buffered fwrite;
//   csv        CsvWriter to a file (formatting, then the save file's commit);
//   read       every value of the rows read as a writer reads them, nothing
//              written: what the rows themselves cost (in csv and xlsx too);
//   csv-file   CsvWriter into a plain open file: no save file, no sync to disk;
//   xlsx       XlsxWriter to a file;
//   xlsx-lib   libxlsxwriter alone, constant memory, the same cells from values
//              converted beforehand: the part of xlsx no writer of ours can save.
// Each measurement runs in a child process of its own, so its peak resident
// memory (VmHWM) is its own; rows are generated on the fly, so memory shows the
// writer, not the rows.
//
// Usage: bench_export [rows ...] [--rounds N]      (default: 100000 400000, 3 rounds)
#include "engine/Report.h"
#include "export/CsvWriter.h"
#include "export/LayoutColumns.h"
#include "export/XlsxWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <xlsxwriter.h>

using namespace consumo;

namespace {

const QStringList kFields{"TIPO", "DOCUMENTO", "USUARIO", "CODIGO_FAMILIA", "DESC_FAMILIA", "DESC_OBJETO_CUSTO",
                          "CODIGO_EMPENHO", "CODIGO_MATERIAL", "DESC_MATERIAL", "UND_MATERIAL", "QUANTIDADE", "VALOR",
                          "VALOR_UNITARIO_MEDIO", "P_DATA_INICIAL", "P_DATA_FINAL", "DESC_TIPO", "DESC_EMPENHO"};

// Texts drawn from small pools, numbers and dates computed from the row number.
class GeneratedRows : public ExportRows {
public:
    explicit GeneratedRows(qint64 count) : m_count(count)
    {
        QStringList documents, materials, families, objects, commitments;
        for (int i = 0; i < 3000; ++i) {
            documents << QStringLiteral("RM-%1/2026").arg(i * 7 + 1000);
            materials << QStringLiteral("MATERIAL DE CONSUMO %1 - AÇO INOX; PARAFUSO \"M%2\"").arg(i).arg(i % 24 + 3);
        }
        for (int i = 0; i < 50; ++i) {
            families << QStringLiteral("%1 - FAMÍLIA %1").arg(i + 1);
            objects << QStringLiteral("%1 - OBJETO DE CUSTO %1 (MANUTENÇÃO)").arg(i * 10 + 1);
            commitments << QStringLiteral("EMPENHO %1 - CONTA CONTÁBIL").arg(i + 1);
        }
        m_pools.resize(kFields.size());
        m_pools[0] = {"R", "D", "A"};
        m_pools[1] = documents;
        m_pools[2] = {"ANA", "BRUNO", "CARLA", "EVA", "FABIO"};
        m_pools[4] = families;
        m_pools[5] = objects;
        m_pools[8] = materials;
        m_pools[9] = {"UN", "KG", "M", "L", "H"};
        m_pools[15] = {"REQUISIÇÃO", "DEVOLUÇÃO", "APLICAÇÃO DIRETA"};
        m_pools[16] = commitments;
    }

    QStringList fieldNames() const override { return kFields; }
    bool next() override { return ++m_row < m_count; }
    qint64 size() const override { return m_count; }
    QVariant value(int field) const override
    {
        const qint64 i = m_row;
        switch (field) {
        case 3: return double(i / 8000 % 50 + 1);
        case 6: return double(i % 50 + 1);
        case 7: return double(10000 + i % 3000);
        case 10: return quantity(i);
        case 11: return amount(i);
        case 12: return amount(i) / quantity(i);
        case 13: return QDate(2026, 3, 1);
        case 14: return QDate(2026, 3, 31);
        }
        const QStringList &pool = m_pools.at(field);
        return pool.at(poolIndex(field, i) % pool.size());
    }

    const QList<QStringList> &pools() const { return m_pools; } // by field; empty for other fields
    // Family and cost object change slowly, as in the statement's order.
    static qint64 poolIndex(int field, qint64 i) { return field == 4 ? i / 8000 : field == 5 ? i / 160 : i; }
    static double quantity(qint64 i) { return double((i * 37) % 1000 + 1) / 4 * (i % 3 == 1 ? -1 : 1); }
    static double amount(qint64 i) { return std::round(quantity(i) * (1.0 + double(i % 997) / 100) * 100) / 100; }

private:
    qint64 m_count;
    qint64 m_row = -1;
    QList<QStringList> m_pools;
};

QList<ExportColumn> columns()
{
    Report report = Report::fromFile(QStringLiteral(":/layouts/ppReport_FAnalitico.json"));
    return LayoutColumns::describe(report, kFields);
}

// Processor time of this process (user and system), in milliseconds: less
// disturbed than the wall clock when other work shares the machine.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Wall and processor milliseconds of a piece of work.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

class Stopwatch {
public:
    Stopwatch() : m_cpu(cpuMs()) { m_wall.start(); }
    Timing elapsed() const { return {m_wall.nsecsElapsed() / 1e6, cpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

Timing floorRun(qint64 count, const QString &path)
{
    QBuffer text; // the CSV's bytes, prepared before the clock starts
    text.open(QIODevice::WriteOnly);
    GeneratedRows rows(count);
    CsvWriter(columns()).write(rows, text);
    QList<QByteArray> lines = text.data().split('\n');
    lines.removeLast();
    for (QByteArray &line : lines)
        line += '\n';

    const Stopwatch clock;
    FILE *f = std::fopen(QFile::encodeName(path).constData(), "wb");
    for (const QByteArray &line : std::as_const(lines))
        std::fwrite(line.constData(), 1, size_t(line.size()), f);
    std::fclose(f);
    return clock.elapsed();
}

Timing libraryRun(qint64 count, const QString &path)
{
    // Every text converted to UTF-8 before the clock starts; the row loop
    // only picks them.
    const GeneratedRows rows(count);
    QList<QList<QByteArray>> pools(kFields.size());
    for (int field = 0; field < kFields.size(); ++field) {
        for (const QString &text : rows.pools().at(field))
            pools[field] << text.toUtf8();
    }
    const QList<ExportColumn> cols = columns();

    const Stopwatch clock;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Consumo");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *two = workbook_add_format(book);
    format_set_num_format(two, "#,##0.00");
    lxw_format *three = workbook_add_format(book);
    format_set_num_format(three, "#,##0.000");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    for (lxw_col_t c = 0; c < cols.size(); ++c)
        worksheet_write_string(sheet, 0, c, cols.at(c).header.toUtf8().constData(), bold);
    lxw_datetime first{2026, 3, 1, 0, 0, 0};
    lxw_datetime last{2026, 3, 31, 0, 0, 0};
    for (qint64 i = 0; i < count; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        for (lxw_col_t c = 0; c < kFields.size(); ++c) {
            switch (c) {
            case 3: worksheet_write_number(sheet, r, c, double(i / 8000 % 50 + 1), nullptr); break;
            case 6: worksheet_write_number(sheet, r, c, double(i % 50 + 1), nullptr); break;
            case 7: worksheet_write_number(sheet, r, c, double(10000 + i % 3000), nullptr); break;
            case 10: worksheet_write_number(sheet, r, c, GeneratedRows::quantity(i), two); break;
            case 11: worksheet_write_number(sheet, r, c, GeneratedRows::amount(i), two); break;
            case 12:
                worksheet_write_number(sheet, r, c, GeneratedRows::amount(i) / GeneratedRows::quantity(i), three);
                break;
            case 13: worksheet_write_datetime(sheet, r, c, &first, date); break;
            case 14: worksheet_write_datetime(sheet, r, c, &last, date); break;
            default: {
                const QList<QByteArray> &pool = pools.at(c);
                worksheet_write_string(sheet, r, c, pool.at(GeneratedRows::poolIndex(c, i) % pool.size()).constData(),
                                       nullptr);
            }
            }
        }
    }
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_autofilter(sheet, 0, 0, lxw_row_t(count), lxw_col_t(cols.size() - 1));
    workbook_add_worksheet(book, "Filtro");
    workbook_close(book);
    return clock.elapsed();
}

// One measurement in this process: prints "<wall ms> <cpu ms> <peak KiB> <bytes>".
int measure(const QString &what, qint64 count, const QString &dir)
{
    const QString path = QDir(dir).filePath(what + (what.startsWith("xlsx") ? ".xlsx" : ".csv"));
    Timing t;
    if (what == "floor") {
        t = floorRun(count, path);
    } else if (what == "xlsx-lib") {
        t = libraryRun(count, path);
    } else {
        const QList<ExportColumn> cols = columns();
        GeneratedRows rows(count);
        const Stopwatch clock;
        if (what == "read") {
            qint64 touched = 0;
            while (rows.next()) {
                for (int c = 0; c < kFields.size(); ++c)
                    touched += rows.value(c).isNull() ? 0 : 1;
            }
            QFile file(path); // an empty file, so that its size prints
            file.open(QIODevice::WriteOnly);
            if (touched == 0)
                return 1;
        } else if (what == "csv") {
            CsvWriter(cols).write(rows, path);
        } else if (what == "csv-file") {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            CsvWriter(cols).write(rows, file);
        } else {
            XlsxWriter writer(cols);
            writer.setFilterLines({"Consumo por Objeto de Custo - Analítico", "Período: 01/03/2026 a 31/03/2026"});
            writer.write(rows, path);
        }
        t = clock.elapsed();
    }
    std::printf("%.1f %.1f %ld %lld\n", t.wall, t.cpu, peakResidentKiB(), QFileInfo(path).size());
    return 0;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == "--measure")
        return measure(args.value(1), args.value(2).toLongLong(), args.value(3));

    int rounds = 3;
    const qsizetype r = args.indexOf("--rounds");
    if (r >= 0) {
        rounds = args.value(r + 1).toInt();
        args.remove(r, 2);
    }
    QList<qint64> counts;
    for (const QString &a : args)
        counts << a.toLongLong();
    if (counts.isEmpty())
        counts = {100000, 400000};

    QTextStream out(stdout);
    QTemporaryDir dir;
    out << "rows | what | wall ms (median) | wall / floor | cpu ms (median) | cpu / floor | peak resident MiB | file MiB\n";
    for (qint64 count : counts) {
        Timing floor;
        for (const QString &what : {QStringLiteral("floor"), QStringLiteral("read"), QStringLiteral("csv"),
                                    QStringLiteral("csv-file"), QStringLiteral("xlsx-lib"), QStringLiteral("xlsx")}) {
            QList<double> walls;
            QList<double> cpus;
            long peak = 0;
            qint64 bytes = 0;
            for (int i = 0; i < rounds; ++i) {
                QProcess child;
                child.start(app.applicationFilePath(),
                            {"--measure", what, QString::number(count), dir.path()});
                child.waitForFinished(-1);
                const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
                if (f.size() != 4) {
                    out << what << " failed: " << child.readAllStandardError() << "\n";
                    return 1;
                }
                walls << f.at(0).toDouble();
                cpus << f.at(1).toDouble();
                peak = qMax(peak, f.at(2).toLong());
                bytes = f.at(3).toLongLong();
            }
            const Timing t{median(walls), median(cpus)};
            if (what == "floor")
                floor = t;
            out << count << " | " << what << " | " << QString::number(t.wall, 'f', 0) << " | "
                << QString::number(t.wall / floor.wall, 'f', 2) << " | " << QString::number(t.cpu, 'f', 0) << " | "
                << QString::number(t.cpu / floor.cpu, 'f', 2) << " | " << QString::number(peak / 1024.0, 'f', 1)
                << " | " << QString::number(bytes / 1048576.0, 'f', 1) << "\n";
            out.flush();
        }
    }
    return 0;
}
