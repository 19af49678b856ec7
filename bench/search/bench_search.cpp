// Open-to-first-paint and search-to-first-paint of the search dialogs over a
// 100 000-row result, next to the floor: libpq alone running the same
// statements and fetching the same rows.
//
//   bench_search [rows] [repetitions]
// The server is the one named by the libpq environment; the rows go into the
// database "consumo_bench" (created when missing), table bench_material.
#include "data/Database.h"
#include "search/SearchFilter.h"
#include "search/SearchStatement.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <stdexcept>
#include <vector>

using namespace consumo;

namespace {
// PQconnectdb hands back a handle even when the connection fails, so the status decides. The
// caller ends the connection with PQfinish.
PGconn *connectTo(const char *conninfo)
{
    PGconn *c = PQconnectdb(conninfo);
    if (PQstatus(c) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c));
    return c;
}

// Runs sql through PQexec, which takes several statements in one string, as prepareData needs.
void exec(PGconn *c, const QString &sql)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const auto status = PQresultStatus(r);
    // The message belongs to the result, so it is copied before PQclear frees it.
    const std::string err = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(err);
}

// Builds the table anew on each run, so its row count follows the argument. Row 10, for example,
// becomes 'MATERIAL 000010 PARAFUSO' with unit KG and ativo 0. Every tenth row is inactive, and
// each of these is a PARAFUSO, since 10 is a multiple of 5.
void prepareData(int rows)
{
    PGconn *admin = connectTo("dbname=postgres");
    PGresult *r = PQexec(admin, "select 1 from pg_database where datname = 'consumo_bench'");
    const bool exists = PQntuples(r) > 0;
    PQclear(r);
    if (!exists)
        exec(admin, "create database consumo_bench");
    PQfinish(admin);
    PGconn *c = connectTo("dbname=consumo_bench");
    exec(c, QStringLiteral("drop table if exists bench_material;"
                           "create table bench_material (codigo_material integer primary key, nome text not null,"
                           " unidade text, ativo integer not null);"
                           "insert into bench_material select g, 'MATERIAL ' || lpad(g::text, 6, '0') || ' '"
                           " || (array['PARAFUSO','PORCA','ARRUELA','CABO','TUBO'])[1 + g % 5],"
                           " (array['UN','KG','M'])[1 + g % 3], case when g % 10 = 0 then 0 else 1 end"
                           " from generate_series(1, %1) g; analyze bench_material;")
                .arg(rows));
    PQfinish(c);
}

// libpq alone: the statement sent and every row fetched, as the data layer does.
double floorMs(PGconn *c, const QString &sql, const QString &value)
{
    const QByteArray text = sql.toUtf8();
    const QByteArray v = value.toUtf8();
    const char *values[1] = {v.constData()};
    QElapsedTimer t;
    t.start();
    // A null value means a statement without a parameter; a string such as "%%" is sent as $1.
    // Both calls return only once the whole result is on the client, so the time includes the
    // fetch.
    PGresult *r = value.isNull() ? PQexec(c, text.constData())
                                 : PQexecParams(c, text.constData(), 1, nullptr, values, nullptr, nullptr, 0);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r));
    PQclear(r);
    return ms;
}

// Calls done once the widget has painted for the first time after arm().
class PaintProbe : public QObject {
public:
    explicit PaintProbe(QWidget *w) : m_widget(w) { w->installEventFilter(this); }
    void arm(std::function<void()> done) { m_done = std::move(done); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint && m_done) {
            // The paint itself runs after this filter; the next turn of the loop sees it done.
            auto done = std::move(m_done);
            // A moved-from std::function has no defined content. Clearing it makes one arm()
            // answer one paint, and leaves done free to arm the probe again.
            m_done = nullptr;
            QTimer::singleShot(0, m_widget, done);
        }
        // The event must still reach the widget, or it would never paint.
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void()> m_done;
};

// Sorts its own copy. v must hold at least one value; with an even count the upper middle one is
// taken: of four values, the third.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds, one entry per repetition in each vector; scroll has no floor to compare with.
struct Figures {
    std::vector<double> floorOpen, open, floorSearch, search, scroll;
};

// One dialog call: time to the first paint, then a typed search and the time
// to the paint that shows its rows, then a jump to the last row and its paint.
template <typename Dialog, typename OpenFn>
void measure(Dialog &dlg, const char *gridName, const QString &searchText, OpenFn open, Figures &f)
{
    auto *grid = dlg.template findChild<QTableView *>(QString::fromLatin1(gridName));
    // A table view paints its rows on the viewport, so that is the widget to watch.
    PaintProbe probe(grid->viewport());
    QElapsedTimer t;
    // The steps are nested: each paint starts the next one, and the last rejects the dialog. The
    // lambdas hold probe, t and grid by reference, so open() must run the event loop and return
    // only after the dialog has closed.
    probe.arm([&] {
        f.open.push_back(double(t.nsecsElapsed()) / 1e6);
        dlg.template findChild<QLineEdit *>(QStringLiteral("Word_Search"))->setText(searchText);
        probe.arm([&] {
            f.search.push_back(double(t.nsecsElapsed()) / 1e6);
            probe.arm([&] {
                f.scroll.push_back(double(t.nsecsElapsed()) / 1e6);
                dlg.reject();
            });
            t.start();
            grid->scrollToBottom();
        });
        // Started ahead of click(), because click() emits its signals before it returns and work
        // done there belongs to the measure.
        t.start();
        dlg.template findChild<QAbstractButton *>(QStringLiteral("B_Localiza"))->click();
    });
    t.start();
    open();
}
} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, which picks its platform plugin then; a value already in
    // the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? atoi(argv[2]) : 5;
    prepareData(rows);

    PGconn *conn = connectTo("dbname=consumo_bench");
    Database alias(QStringLiteral("Data_Base"));
    alias.attach(conn);
    PGconn *floorConn = connectTo("dbname=consumo_bench");

    const QString caller = QStringLiteral("select codigo_material as \"Código\", nome as \"Material\", unidade"
                                          " as \"Unidade\" from bench_material order by codigo_material");
    const QString callerAtivo = QStringLiteral("select codigo_material as \"Código\", nome as \"Descrição\","
                                               " ativo as ATIVO from bench_material order by codigo_material");
    // "PARAFUSO" is in one name of five: a 20 000-row result out of 100 000.
    const QString searchText = QStringLiteral("parafuso");

    QStringList single = SearchStatement::base(SearchStatement::Envelope::Global, caller);
    // Joined before replaceFilter changes the list, so the opening statement stays without the
    // search filter.
    const QString singleOpen = single.join('\n');
    SearchStatement::replaceFilter(single, SearchFilter::filterLine("Material", "Contendo", searchText,
                                                                    SearchCase::Maiusculas).text);
    // libpq knows numbered parameters only. Each :WordSearch becomes the same $1, so one value
    // serves them all.
    const QString singleSearch = single.join('\n').replace(":WordSearch", "$1");

    QStringList report = SearchStatement::base(SearchStatement::Envelope::Relatorio, callerAtivo);
    // The opening floor of the report keeps the filter line, with an empty search text, and gets
    // "%%" as its value.
    SearchStatement::replaceFilter(report, SearchFilter::filterLine("Descrição", "Contendo", "",
                                                                    SearchCase::Maiusculas).text);
    // The alias ATIVO in callerAtivo is unquoted, so PostgreSQL folds it to lower case and "ativo"
    // finds it. Of 100 000 rows the condition removes 10 000, all of them PARAFUSO, so a search
    // for that word keeps 10 000 of its 20 000.
    report.append(QStringLiteral(" AND \"ativo\" = 1 "));
    const QString reportOpen = report.join('\n').replace(":WordSearch", "$1");
    QStringList reportFiltered = SearchStatement::base(SearchStatement::Envelope::Relatorio, callerAtivo);
    SearchStatement::replaceFilter(reportFiltered, SearchFilter::filterLine("Descrição", "Contendo", searchText,
                                                                            SearchCase::Maiusculas).text);
    reportFiltered.append(QStringLiteral(" AND \"ativo\" = 1 "));
    const QString reportSearch = reportFiltered.join('\n').replace(":WordSearch", "$1");

    Figures g5, rep;
    TF_PesquisaGlobal5 dlg5;
    TF_PesquisaGlobal5Report dlgReport;
    dlgReport.resize(800, 600);
    for (int i = 0; i < repetitions; ++i) {
        g5.floorOpen.push_back(floorMs(floorConn, singleOpen, QString()));
        g5.floorSearch.push_back(floorMs(floorConn, singleSearch, "%PARAFUSO%"));
        measure(dlg5, "DBGrid1", searchText, [&] { dlg5.Open(caller, 1, 2, 3, pgWordSearch); }, g5);

        rep.floorOpen.push_back(floorMs(floorConn, reportOpen, "%%"));
        rep.floorSearch.push_back(floorMs(floorConn, reportSearch, "%PARAFUSO%"));
        measure(dlgReport, "cxGrid1", searchText, [&] {
            dlgReport.parametrosPesquisa.Sql = callerAtivo;
            dlgReport.Open();
        }, rep);
        // Empties the box the search filled, so that the next opening matches the "%%" floor.
        dlgReport.findChild<QLineEdit *>(QStringLiteral("Word_Search"))->clear();
    }

    std::printf("rows in table: %d, repetitions: %d (medians, ms)\n", rows, repetitions);
    std::printf("%-28s %10s %10s %8s\n", "measure", "dialog", "floor", "ratio");
    // The ratio is that of the two medians, not a median of ratios: 30 ms against 20 ms prints
    // 1.50.
    const auto line = [](const char *name, const std::vector<double> &d, const std::vector<double> &fl) {
        std::printf("%-28s %10.1f %10.1f %8.2f\n", name, median(d), median(fl), median(d) / median(fl));
    };
    line("Global5 open-to-paint", g5.open, g5.floorOpen);
    line("Global5 search-to-paint", g5.search, g5.floorSearch);
    line("Report open-to-paint", rep.open, rep.floorOpen);
    line("Report search-to-paint", rep.search, rep.floorSearch);
    std::printf("%-28s %10.1f\n", "Global5 scroll-to-last-paint", median(g5.scroll));
    std::printf("%-28s %10.1f\n", "Report scroll-to-last-paint", median(rep.scroll));
    // The alias lets go of conn before PQfinish frees it; main opened both connections and closes
    // both.
    alias.detach();
    PQfinish(conn);
    PQfinish(floorConn);
    return 0;
}
