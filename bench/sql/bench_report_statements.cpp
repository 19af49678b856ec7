// Times the four report statements on the database named by the libpq
// environment, next to two floors measured in the same run: a plain aggregation
// of the movement tables, and per statement and value basis a join floor (its
// movements with exactly the joins, grouping and order its all-filters result
// needs, no switch, no code test, no value rule: juncao/; run without parallel
// workers, as the statements run; the program stops when it returns another number
// of rows than its statement). Each case runs --repeat times; the best time
// counts. With --rounds N, only the all-filters statements against their join
// floors instead: N rounds of the pair, the ratio of each round, min / median / max.
//   bench_report_statements [--repeat N] [--material CODE] [--cost-object CODE] [--rounds N [--only STATEMENT]]

#include "StatementBench.h"
#include "data/Database.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "reports/sql/ReportStatements.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <libpq-fe.h>
#include <stdexcept>

namespace {

using namespace consumo::bench;

QString readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

// The join floor of a statement for a value basis: the last purchases joined
// once for basis 1, as the statements do; the stored unit value otherwise.
QString joinFloor(const QString &statement, int valor)
{
    QString sql = consumo::readStatement(QStringLiteral(":/bench/juncao/%1.sql").arg(statement),
                                         QStringLiteral("no join floor for %1").arg(statement));
    sql.replace(QStringLiteral("{{valor}}"), valor == 0 ? QStringLiteral("REL.VALOR")
                                                         : QStringLiteral("REL.QUANTIDADE * UE.VALOR_UNITARIO"));
    sql.replace(QStringLiteral("{{ultima_entrada}}"),
                valor == 0 ? QString()
                           : QStringLiteral("LEFT JOIN KARVO_MAT.ULTIMAS_ENTRADAS(CAST(:DATA_FINAL AS DATE)) UE"
                                            " ON UE.CODIGO_MATERIAL = REL.CODIGO_MATERIAL"));
    return sql;
}

// Best time of serial runs of a statement (all filters), in milliseconds.
double serialRun(const QString &sql, int valor, const std::pair<QDate, QDate> &period, int &rows, int repeat = 1)
{
    // Serial, as the statements are: they read KARVO.CLAUSULA_IN, whose
    // session function is parallel unsafe, so they never get workers.
    setting(QStringLiteral("SET max_parallel_workers_per_gather = 0"));
    const double ms = timeIt(repeat, [&] {
        consumo::Query q;
        q.setSql(sql);
        bind(q, valor, Filter{QString(), 0, 0}, period.first, period.second);
        q.open();
        return q.rowCount();
    }, rows);
    setting(QStringLiteral("RESET max_parallel_workers_per_gather"));
    return ms;
}

// A floor that returns other rows than its statement measures other work.
void sameRows(const QString &name, int valor, int rows, int floorRows)
{
    if (rows != floorRows)
        throw std::runtime_error(QStringLiteral("%1 valor %2: the join floor returned %3 rows, the statement %4")
                                     .arg(name).arg(valor).arg(floorRows).arg(rows).toStdString());
}

// Each all-filters statement against its join floor, one pair a round.
void joinFloorRounds(int rounds, const std::pair<QDate, QDate> &period, const QString &only, QTextStream &out)
{
    stage(0);
    for (const QString &name : reportStatementNames()) {
        if (!only.isEmpty() && name != only)
            continue;
        const QString sql = consumo::reportStatement(name);
        for (int valor : {0, 1}) {
            const QString floorOfJoins = joinFloor(name, valor);
            QList<double> ratios;
            QStringList times;
            int rows = 0, floorRows = 0;
            for (int r = 0; r < rounds; ++r) {
                const double floorMs = serialRun(floorOfJoins, valor, period, floorRows);
                const double ms = serialRun(sql, valor, period, rows);
                sameRows(name, valor, rows, floorRows);
                ratios << ms / floorMs;
                times << QStringLiteral("%1/%2").arg(ms, 0, 'f', 0).arg(floorMs, 0, 'f', 0);
            }
            out << QStringLiteral("%1 valor %2: %3 rows (floor %4), ms statement/floor %5, x joins %6\n")
                       .arg(name).arg(valor).arg(rows).arg(floorRows).arg(times.join(QLatin1Char(' ')))
                       .arg(minMedianMax(ratios));
            out.flush();
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int repeat = 3;
    int rounds = 0;
    QString only;   // with --rounds: that statement alone
    // the demo's two years up to today
    const std::pair<QDate, QDate> period{QDate::currentDate().addDays(-729), QDate::currentDate()};
    Filter material{QStringLiteral("one material"), 5, 0};
    Filter costObject{QStringLiteral("cost object + descendants"), 0, 111};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--repeat"))
            repeat = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--material"))
            material.material = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--cost-object"))
            costObject.costObject = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--only"))
            only = args[i + 1];
    }

    PGconn *conn = PQconnectdb("");
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        PQfinish(conn);
        return 1;
    }
    int status = 0;
    {
        consumo::Database db(QStringLiteral("Data_Base"));
        db.attach(conn);
        QTextStream out(stdout);
        try {
            if (rounds > 0) {
                joinFloorRounds(rounds, period, only, out);
                db.detach();
                PQfinish(conn);
                return 0;
            }
            int rows = 0;
            const QString floorSql = readResource(QStringLiteral(":/bench/floor.sql"));
            const double floorMs = timeIt(repeat, [&] {
                consumo::Query q;
                q.setSql(floorSql);
                q.open();
                return q.rowCount();
            }, rows);
            out << QStringLiteral("floor (movement tables summed by material): %1 ms, %2 rows\n\n")
                       .arg(floorMs, 0, 'f', 0).arg(rows);
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                       .arg(QStringLiteral("statement"), -30).arg(QStringLiteral("valor"), -6)
                       .arg(QStringLiteral("filter"), -27).arg(QStringLiteral("rows"), 8)
                       .arg(QStringLiteral("ms"), 9).arg(QStringLiteral("x floor"), 8)
                       .arg(QStringLiteral("all/this"), 9).arg(QStringLiteral("x joins"), 8);
            const Filter all{QStringLiteral("all filters 0"), 0, 0};
            for (const QString &name : reportStatementNames()) {
                const QString sql = consumo::reportStatement(name);
                for (int valor : {0, 1}) {
                    stage(0);
                    const double joinsMs = serialRun(joinFloor(name, valor), valor, period, rows, repeat);
                    const int floorRows = rows;
                    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                               .arg(name, -30).arg(valor, -6).arg(QStringLiteral("join floor"), -27).arg(rows, 8)
                               .arg(joinsMs, 9, 'f', 0).arg(joinsMs / floorMs, 8, 'f', 1);
                    double allMs = 0;
                    for (const Filter &f : {all, material, costObject}) {
                        stage(f.costObject);
                        const double ms = timeIt(repeat, [&] {
                            consumo::Query q;
                            q.setSql(sql);
                            bind(q, valor, f, period.first, period.second);
                            q.open();
                            return q.rowCount();
                        }, rows);
                        if (f.material == 0 && f.costObject == 0) {
                            allMs = ms;
                            sameRows(name, valor, rows, floorRows);
                        }
                        const bool allFilters = f.material == 0 && f.costObject == 0;
                        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                                   .arg(name, -30).arg(valor, -6).arg(f.name, -27).arg(rows, 8)
                                   .arg(ms, 9, 'f', 0).arg(ms / floorMs, 8, 'f', 1)
                                   .arg(allMs / ms, 9, 'f', 1)
                                   .arg(allFilters ? QString::number(ms / joinsMs, 'f', 2) : QString(), 8);
                        out.flush();
                    }
                }
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
        db.detach();
    }
    PQfinish(conn);
    return status;
}
