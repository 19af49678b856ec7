// Opens the preview window over ppReport_FOM with generated rows, as a report
// run hands it over, with the outline panel open on page 2 (its entry marked),
// the pages scrolling as one sheet and the find bar open on its first
// occurrence, and saves a picture of the window. Not a test: it makes the README's screenshot.
//
// Usage (needs a display, e.g. under Xvfb):
//   xvfb-run -s "-screen 0 1280x800x24" build/tests/forms/preview_screenshot docs/preview.png
#include "support/LayoutRows.h"

#include "engine/PagedDocument.h"
#include "engine/Report.h"
#include "forms/PageViewer.h"
#include "forms/TF_Preview.h"
#include "reports/ReportFileExport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <cstdio>

using namespace consumo;

namespace {

QImage logo()
{
    QImage image(420, 145, QImage::Format_RGB32);
    image.fill(QColor(0, 51, 102));
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font("Liberation Sans");
    font.setPixelSize(64);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, "KARVO");
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (argc < 2) {
        std::fprintf(stderr, "usage: preview_screenshot FILE.png\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);

    const MemoryRowSource rows = consumo::test::layoutRows("ppReport_FOM", 1500);
    MemoryRowSource companies({"CODIGO_EMPRESA", "RAZAO_SOCIAL"});
    companies.addRow({1.0, "(1) - KARVO INDÚSTRIA DE EXEMPLO LTDA"});
    Report report = Report::fromFile(":/layouts/ppReport_FOM.json");
    report.setRowSource(&rows);
    report.setNamedSource("ppBDEEmp", &companies, 0);
    for (const auto &[label, caption] : std::initializer_list<std::pair<const char *, const char *>>{
             {"lblFamilia4", "<Todos>"}, {"lblGrupo4", "<Todos>"}, {"lblMaterial4", "<Todos>"},
             {"lblObjetoCusto4", "<Todos>"}, {"lblVAlorUnitario4", "Custo Médio"}, {"lblMateriais4", "Todos"}})
        report.setLabelCaption(label, QString::fromUtf8(caption));
    report.setBeforePrint([](Report &r) {
        r.setImage("ppImage1", logo());
        r.setLabelCaption("lblAlmoxarifado4", "(0) -<Todos>");
        r.setLabelCaption("ppLabel8", "Usuário: ANA");
    });

    TF_Preview preview;
    // "Exportar" as a report run offers it.
    ReportFileExport exporter(report);
    preview.setExport(&exporter);
    bool saved = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!preview.isVisible() || !preview.document() || !preview.document()->isComplete())
            return;
        poll.stop();
        // Without a window manager nothing maximises: take the screen's size.
        preview.setGeometry(preview.screen()->availableGeometry());
        preview.findChild<QToolButton *>("B_Painel")->click();
        preview.findChild<QToolButton *>("B_Continua")->click();
        auto *tree = preview.findChild<QTreeView *>("TV_Estrutura");
        const QModelIndex page2 = tree->model()->index(1, 0);
        tree->expand(page2);
        tree->expandRecursively(page2);
        preview.viewer()->gotoPage(2);
        preview.Localizar1Click(&preview);   // the find bar, one line above the status bar
        preview.findChild<QLineEdit *>("E_Localiza")->setText("material 11");
        preview.FindNext(true);
        // The occurrences are counted by then: "1 de n".
        QTimer::singleShot(3000, [&] {
            saved = preview.grab().save(path);
            preview.close();
        });
    });
    poll.start();
    preview.Execute(report);
    if (!saved)
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
    return saved ? 0 : 1;
}
