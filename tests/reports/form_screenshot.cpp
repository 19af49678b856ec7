// Opens the report's filter form as the host shows it, on a copy of the
// database ./test loads (its companies and permissions), and saves a picture
// of the window. Not a test: it makes the README's screenshot.
//
// Usage (a private cluster of ./test running, its PG* settings exported, and a
// display, e.g. under Xvfb):
//   export CONSUMO_SOURCE_DIR=$PWD CONSUMO_TEMPLATE_DB=consumo_template
//   xvfb-run -s "-screen 0 1366x768x24" build/tests/reports/form_screenshot docs/filter-form.png
#include "ReportFixture.h"

#include "reports/TF_RConsumoObjetoCusto.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

using namespace consumo;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: form_screenshot FILE.png\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    ReportFixture fx(QStringLiteral("screenshot"));
    TF_PesquisaGlobal5 single;
    TF_PesquisaGlobal5Report report;
    TF_RConsumoObjetoCusto form(TF_RConsumoObjetoCusto::SearchDialogs{&single, &report});
    bool saved = false;
    QTimer::singleShot(1000, &form, [&] {
        saved = form.grab().save(path);
        form.close();
    });
    form.show();
    app.exec();
    if (!saved)
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
    return saved ? 0 : 1;
}
