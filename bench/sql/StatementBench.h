#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace consumo {
class Query;
}

namespace consumo::bench {

struct Filter {
    QString name;
    double material = 0;
    double costObject = 0;   // with its descendants; 0 = every cost object
};

// The four report statements, in the order the benchmarks print them.
const QStringList &reportStatementNames();
// The scratch list of the session holds costObject alone (nothing for 0).
void stage(double costObject);
// Binds a report statement (or a join floor) for the period, value basis and filter;
// every other switch on, every other code 0.
void bind(Query &q, int valor, const Filter &f, QDate from, QDate to);
// Best time in milliseconds of repeat runs; rows of the last run.
double timeIt(int repeat, const std::function<int()> &run, int &rows);
// Runs one statement without a result (SET, RESET).
void setting(const QString &sql);
// min / median / max of the values, "a / b / c" with two decimals.
QString minMedianMax(QList<double> values);

} // namespace consumo::bench
