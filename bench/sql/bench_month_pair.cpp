// One month's report on two servers or databases, interleaved: the four
// statements at both value bases (all filters), eight statements a round, run
// one after the other on A and on B (the order alternating between rounds).
// A first round warms both caches and is not counted. Prints each round's
// totals and the ratio B / A, min / median / max, and the same of each
// statement's own ratio round by round.
//   bench_month_pair --a CONNINFO --b CONNINFO [--from YYYY-MM-DD --to YYYY-MM-DD] [--rounds N]
//                    [--explain STATEMENT:VALOR]   (the plans of one statement on A and B instead)
// The period defaults to the last whole month before today.

#include "StatementBench.h"
#include "data/Database.h"
#include "data/Query.h"
#include "reports/sql/ReportStatements.h"

#include <QCoreApplication>
#include <QMap>
#include <QTextStream>
#include <cstdio>
#include <libpq-fe.h>

namespace {

using namespace consumo::bench;

struct Connection {
    PGconn *handle = nullptr;
    explicit Connection(const QByteArray &conninfo) : handle(PQconnectdb(conninfo.constData())) {}
    ~Connection() { PQfinish(handle); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
};

// Milliseconds of the eight statements on the attached connection; rows summed.
// Each statement's time is added to perStatement under its name and basis.
double month(QDate from, QDate to, long &rows, QMap<QString, double> &perStatement)
{
    // every cost object: the scratch list is not read, so a read-only server runs it too
    const Filter all{QStringLiteral("all filters 0"), 0, 0};
    double total = 0;
    rows = 0;
    for (const QString &name : reportStatementNames()) {
        const QString sql = consumo::reportStatement(name);
        for (int valor : {0, 1}) {
            int n = 0;
            const double ms = timeIt(1, [&] {
                consumo::Query q;
                q.setSql(sql);
                bind(q, valor, all, from, to);
                q.open();
                return q.rowCount();
            }, n);
            total += ms;
            rows += n;
            perStatement[QStringLiteral("%1 valor %2").arg(name).arg(valor)] += ms;
        }
    }
    return total;
}

// EXPLAIN ANALYZE of one statement at one value basis on the attached connection.
QString explain(const QString &name, int valor, QDate from, QDate to)
{
    consumo::Query q;
    q.setSql(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + consumo::reportStatement(name));
    bind(q, valor, Filter{QString(), 0, 0}, from, to);
    q.open();
    QStringList lines;
    for (; !q.eof(); q.next())
        lines << q.field(0).asString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QByteArray a, b;
    const QDate firstOfThisMonth = QDate::currentDate().addDays(1 - QDate::currentDate().day());
    QDate from = firstOfThisMonth.addMonths(-1), to = firstOfThisMonth.addDays(-1);
    int rounds = 3;
    QString explained;   // "STATEMENT:VALOR": print the plans of that statement instead

    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--a"))
            a = args[i + 1].toUtf8();
        else if (args[i] == QLatin1String("--b"))
            b = args[i + 1].toUtf8();
        else if (args[i] == QLatin1String("--from"))
            from = QDate::fromString(args[i + 1], Qt::ISODate);
        else if (args[i] == QLatin1String("--to"))
            to = QDate::fromString(args[i + 1], Qt::ISODate);
        else if (args[i] == QLatin1String("--explain"))
            explained = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
    }
    if (a.isEmpty() || b.isEmpty() || !from.isValid() || !to.isValid() || rounds < 1) {
        std::fprintf(stderr, "usage: bench_month_pair --a CONNINFO --b CONNINFO [--from DATE --to DATE] [--rounds N]\n");
        return 2;
    }
    Connection ca(a), cb(b);
    for (const Connection *c : {&ca, &cb}) {
        if (PQstatus(c->handle) != CONNECTION_OK) {
            std::fprintf(stderr, "%s", PQerrorMessage(c->handle));
            return 1;
        }
    }
    QTextStream out(stdout);
    out << QStringLiteral("period %1 to %2\n").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    consumo::Database db(QStringLiteral("Data_Base"));
    if (!explained.isEmpty()) {
        const QStringList parts = explained.split(QLatin1Char(':'));
        for (const Connection *c : {&ca, &cb}) {
            db.attach(c->handle);
            out << (c == &ca ? "== A\n" : "== B\n")
                << explain(parts.value(0), parts.value(1).toInt(), from, to) << '\n';
            db.detach();
        }
        return 0;
    }
    QList<double> ratios;
    QMap<QString, QList<double>> statementRatios;   // B / A of each statement, one per round
    try {
        // one round not counted: both servers read the month into their caches
        for (const Connection *c : {&ca, &cb}) {
            long rows = 0;
            QMap<QString, double> ignored;
            db.attach(c->handle);
            month(from, to, rows, ignored);
            db.detach();
        }
        for (int r = 0; r < rounds; ++r) {
            double ms[2] = {0, 0};
            long rows[2] = {0, 0};
            QMap<QString, double> perStatement[2];
            for (int k = 0; k < 2; ++k) {
                const int side = (r % 2 == 0) ? k : 1 - k;
                db.attach(side == 0 ? ca.handle : cb.handle);
                ms[side] = month(from, to, rows[side], perStatement[side]);
                db.detach();
            }
            ratios << ms[1] / ms[0];
            for (auto it = perStatement[0].cbegin(); it != perStatement[0].cend(); ++it)
                statementRatios[it.key()] << perStatement[1].value(it.key()) / it.value();
            out << QStringLiteral("round %1: A %2 ms (%3 rows), B %4 ms (%5 rows), B / A %6\n")
                       .arg(r + 1).arg(ms[0], 0, 'f', 0).arg(rows[0]).arg(ms[1], 0, 'f', 0).arg(rows[1])
                       .arg(ms[1] / ms[0], 0, 'f', 2);
            out.flush();
        }
    } catch (const std::exception &e) {
        db.detach();
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    out << QStringLiteral("B / A min / median / max: %1\n").arg(minMedianMax(ratios));
    out << QStringLiteral("per statement, B / A of each round, min / median / max\n");
    for (auto it = statementRatios.cbegin(); it != statementRatios.cend(); ++it)
        out << QStringLiteral("  %1 %2\n").arg(it.key(), -40).arg(minMedianMax(it.value()));
    return 0;
}
