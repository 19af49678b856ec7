// Printing through the real print dialog onto a real print server: a private
// CUPS server (started by the suite's fixture) whose cups-pdf queue "PDF",
// Letter by default, writes each job into a folder. What comes out is compared
// page by page with the engine's own PDF of the same report.
#include "support/CapturedMessages.h"
#include "support/LayoutRows.h"
#include "support/ModalDriver.h"
#include "support/StderrCapture.h"

#include "engine/PagedDocument.h"
#include "pdf/PdfExporter.h"
#include "engine/Report.h"
#include "printdialog/QtPrintDialogParts.h"
#include "printdialog/ReportPrinter.h"
#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "forms/TF_Preview.h"
#include "reports/ReportRun.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <cups/cups.h>
#include <sys/stat.h>

using namespace consumo;
using consumo::test::layoutRows;

namespace {

// A case renders this layout through a Fixture and arms a callback that plays the user in the
// print dialog. It then calls ReportPrinter::print, which blocks until the dialog closes. Output
// from a queue is awaited with newOutput and matched by picture in compareSheets; output printed
// to a file is read back as text. Both are held against the PDF that initTestCase exports once.
// The name picks the layout file in the resources as well as the rows that layoutRows makes.
const QString kLayout = QStringLiteral("ppReport_FOM");
// This must equal what ReportRun::documentTitle gives for March 2026, the period the Fixture uses.
// It is expected both as the proposed file name and as the PDF's Title; its dates have hyphens,
// since a slash would split the name into folders.
const QString kTitle = QStringLiteral("Consumo por Objeto de Custo 01-03-2026 a 31-03-2026");

// The pages of a PDF file: each page's text (spaces collapsed) and size in points.
struct PdfPages {
    // Both lists are in page order, so index 0 is page 1. They come from two different tools,
    // which is why initTestCase compares their lengths.
    QStringList texts;
    QList<QSizeF> sizes;
};

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    // A program that fails or takes over two minutes gives a warning and whatever it had printed.
    // The comparison made by the caller is what then fails the case.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

PdfPages readPdf(const QString &path)
{
    PdfPages pdf;
    // pdfinfo lists the size of each page when it is given a range, and it cuts a range that runs
    // past the last page, so the large number means all of them.
    const QString info = run(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "100000", path});
    // A line such as "Page    2 size: 595.28 x 841.89 pts (A4)" gives 595.28 and 841.89. The
    // multiline option lets ^ match at every line of the output.
    static const QRegularExpression size(QStringLiteral("^Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        pdf.sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    QStringList texts = run(QStringLiteral("pdftotext"), {"-layout", path, "-"}).split(QLatin1Char('\f'));
    // pdftotext ends a page with a form feed, so three pages split into four pieces, the last one
    // empty. With no output at all the split still gives one empty piece, and the result is an
    // empty list.
    texts.removeLast(); // after the last page's form feed
    for (const QString &text : texts)
        pdf.texts.append(text.simplified());
    return pdf;
}

// The pages of a PDF as small grey pictures.
QList<QImage> rasterize(const QString &path)
{
    QTemporaryDir dir;
    // At 20 dots per inch an A4 page is about 165 by 234 pixels: quick to compare, and still
    // enough to tell the pages apart.
    run(QStringLiteral("pdftoppm"), {"-r", "20", "-gray", path, dir.filePath(QStringLiteral("p"))});
    QList<QImage> pages;
    // pdftoppm pads the page numbers to equal width, so sorting by name is sorting by page.
    for (const QString &file : QDir(dir.path()).entryList({QStringLiteral("p-*.pgm")}, QDir::Files, QDir::Name))
        pages.append(QImage(dir.filePath(file)).convertToFormat(QImage::Format_Grayscale8));
    return pages;
}

// Mean difference of two pictures' pixels (0 alike, 255 opposite).
double distance(const QImage &a, const QImage &b)
{
    // The largest possible difference: a sheet of another size counts as unlike any page, and the
    // nearest-page test in compareSheets then fails.
    if (a.size() != b.size())
        return 255;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        // The lines are fetched one by one because QImage may pad them. Both pictures come from
        // rasterize as Grayscale8, one byte per pixel.
        const uchar *p = a.constScanLine(y), *q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            sum += qAbs(int(p[x]) - int(q[x]));
    }
    return double(sum) / (a.width() * a.height());
}

QString serverDir() { return qEnvironmentVariable("CONSUMO_PRINT_SERVER"); }
QString outDir() { return serverDir() + QStringLiteral("/out"); }

// Runs the server script with one command, such as stop or start. A failed check in here marks the
// test as failed but leaves just this function, so the calling case carries on.
void serverCommand(const QString &command)
{
    QProcess p;
    p.start(qEnvironmentVariable("CONSUMO_SOURCE_DIR") + QStringLiteral("/scripts/cups-server.sh"),
            {command, serverDir()});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

// Jobs the server has not finished yet (-1: it cannot be asked).
int activeJobs()
{
    cups_job_t *jobs = nullptr;
    // The null name and the 0 ask for jobs of all queues and all users. The array belongs to the
    // caller, and cupsFreeJobs accepts the -1 of a failed request.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(count, jobs);
    return count;
}

QStringList outFiles() { return QDir(outDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }

// The one PDF the queue wrote since `before`, once every job is done
// (empty when there is none or more than one).
QString newOutput(const QStringList &before)
{
    QStringList added;
    // A file can appear while its job is still writing it, so a new name is not enough: the server
    // must have no active job either. A server that cannot be asked gives -1 and keeps the wait
    // going until it times out.
    const auto done = [&] {
        added = outFiles();
        for (const QString &f : before)
            added.removeAll(f);
        return activeJobs() == 0 && !added.isEmpty();
    };
    (void)QTest::qWaitFor(done, 120000);
    // A timeout with nothing new ends here as well, so callers get an empty path for it.
    if (added.size() != 1)
        return {};
    return QDir(outDir()).filePath(added.first());
}

// Finds a piece of Qt's dialog by its object name and type. The names are Qt's own internals; when
// one is absent, the warning says which before the caller uses the null pointer.
template <typename T>
T *child(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning("the print dialog has no %s", name);
    return w;
}

void clickPrint(QWidget *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    buttons->button(QDialogButtonBox::Ok)->click();
}

// What a user sets in the print dialog's options before pressing Print.
struct Choice {
    // The data tables fill these fields by position, so their order matters: Choice{2, 5, false,
    // 1, false, 1} is pages 2 to 5, forward, one copy, uncollated, odd pages.
    int from = 0; // 0: all pages
    int to = 0;
    bool reverse = false;
    int copies = 1;
    bool collate = false;
    int pageSet = 0; // 0 all, 1 odd, 2 even (the dialog's order)
};

void choose(QWidget *dialog, const Choice &c)
{
    for (auto *b : dialog->findChildren<QPushButton *>()) {
        if (b->text().contains(QLatin1String("Options")))
            b->click(); // the options pane, as a user opens it
    }
    // With no range the radio button is left alone, so the dialog's own starting choice decides.
    // previewPrintsStartWithAllPages relies on that.
    if (c.from > 0) {
        child<QRadioButton>(dialog, "printRange")->click();
        child<QSpinBox>(dialog, "from")->setValue(c.from);
        child<QSpinBox>(dialog, "to")->setValue(c.to);
    }
    // These are set even to their default values, so the outcome does not depend on what the
    // dialog starts with.
    child<QSpinBox>(dialog, "copies")->setValue(c.copies);
    child<QCheckBox>(dialog, "collate")->setChecked(c.collate);
    child<QCheckBox>(dialog, "reverse")->setChecked(c.reverse);
    child<QComboBox>(dialog, "pageSetCombo")->setCurrentIndex(c.pageSet);
}

// Hides one piece of Qt's print dialog under another name as it is polished,
// as a Qt without that piece would show the dialog.
class PieceHider : public QObject {
public:
    // The filter sees the events of the whole application, as the dialog and its pieces do not
    // exist yet. An empty name installs none, which gives the data row that hides nothing. Qt
    // drops the filter when this object is destroyed.
    explicit PieceHider(const QString &name) : m_name(name)
    {
        if (!name.isEmpty())
            qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt polishes a widget before it is first shown, after the dialog has built it and named
        // it. From then on a search for the old name finds nothing, while the widget itself keeps
        // working. Returning false lets the event continue to it.
        if (event->type() == QEvent::Polish && watched->objectName() == m_name)
            watched->setObjectName(m_name + QStringLiteral("_oculto"));
        return false;
    }

private:
    QString m_name;
};

// The report gets a pointer to rows, so rows is declared first: members are destroyed in reverse
// order, and the source outlives the report.
struct Fixture {
    MemoryRowSource rows;
    Report report;
    // The default of 260 rows makes the report long enough for the page ranges used below;
    // initTestCase checks for at least six pages.
    explicit Fixture(int count = 260)
        : rows(layoutRows(kLayout, count)), report(Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(kLayout)))
    {
        report.setRowSource(&rows);
        // A fixed clock makes all fixtures render the same pages, so a report printed later can be
        // compared with the PDF made in initTestCase.
        report.setClock([] { return QDateTime(QDate(2026, 4, 1), QTime(8, 30)); });
        // The title a run gives the report.
        report.setTitle(ReportRun::documentTitle(ReportFilter::defaults(QDate(2026, 3, 1), QDate(2026, 3, 31))));
    }
};

} // namespace

Q_DECLARE_METATYPE(Choice)

class TestPrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // First, so that a missing piece fails here before the cases that use it.
    void dialogPartsAreAllFound();

    void jobsHonourTheDialog_data();
    void jobsHonourTheDialog();
    void dialogShowsTheReportsPage();
    void choicesThatCannotApplyAreTold();
    void jobNotTakenIsAFailure_data();
    void jobNotTakenIsAFailure();
    // Declared ahead of the other cases that print to a file, because its first check expects the
    // home folder, the proposal made when no file has been chosen yet.
    void printToFileProposesTitleAndLastFolder();
    void printToFileGoesThroughTheSafeWriter_data();
    void printToFileGoesThroughTheSafeWriter();
    void stoppedQueueKeepsTheJobAndSaysSo();
    void missingDialogPartIsTold_data();
    void missingDialogPartIsTold();
    void previewPrintsStartWithAllPages();

private:
    void compareSheets(const QString &path, const QList<int> &pages);
    QList<int> allPages() const;

    PdfPages m_expected;        // the engine's own PDF of the fixture
    QList<QImage> m_expectedImages;
};

void TestPrinting::initTestCase()
{
    // Set before the expected PDF is made, so that it and the later prints are formatted under the
    // same locale. The messages checked below are in Portuguese too.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // A skip in initTestCase skips the whole suite, so a machine without CUPS reports it as
    // untested and not as failed.
    if (!QFile::exists(QStringLiteral("/usr/sbin/cupsd")) || !QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")))
        QSKIP("CUPS or cups-pdf is not installed (scripts/setup-packages.sh installs them): printing is not tested");
    QVERIFY2(QFileInfo(serverDir() + QStringLiteral("/sock/cups.sock")).exists(),
             "the print server of the suite's fixture is not running");
    QTemporaryDir dir;
    Fixture f;
    PdfExporter::write(f.report, dir.filePath(QStringLiteral("motor.pdf")));
    m_expected = readPdf(dir.filePath(QStringLiteral("motor.pdf")));
    m_expectedImages = rasterize(dir.filePath(QStringLiteral("motor.pdf")));
    QCOMPARE(m_expectedImages.size(), m_expected.texts.size());
    // The ranges below reach page 5. A sixth page leaves something outside all of them, so a job
    // that ignored its range would have too many sheets.
    QVERIFY2(m_expected.texts.size() >= 6, qPrintable(QString::number(m_expected.texts.size())));
    QCOMPARE(m_expected.sizes.size(), m_expected.texts.size());
}

void TestPrinting::jobsHonourTheDialog_data()
{
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<QList<int>>("pages"); // empty: every page in order

    QTest::newRow("all pages") << Choice{} << QList<int>{};
    QTest::newRow("a range") << Choice{2, 4} << QList<int>{2, 3, 4};
    QTest::newRow("reverse range") << Choice{1, 3, true} << QList<int>{3, 2, 1};
    // Two copies of pages 2 and 3: collated they come as whole sets, 2 3 2 3, uncollated page by
    // page, 2 2 3 3.
    QTest::newRow("collated copies") << Choice{2, 3, false, 2, true} << QList<int>{2, 3, 2, 3};
    QTest::newRow("uncollated copies") << Choice{2, 3, false, 2, false} << QList<int>{2, 2, 3, 3};
    // Odd refers to the page number and not to the place in the range. From pages 2 to 5 that
    // leaves 3 and 5; counting places would give 2 and 4.
    QTest::newRow("odd pages of a range from an even page") << Choice{2, 5, false, 1, false, 1} << QList<int>{3, 5};
    QTest::newRow("reverse even pages") << Choice{1, 5, true, 1, false, 2} << QList<int>{4, 2};
}

void TestPrinting::jobsHonourTheDialog()
{
    QFETCH(Choice, choice);
    QFETCH(QList<int>, pages);
    if (pages.isEmpty())
        pages = allPages();
    Fixture f;
    // The folder must be listed before printing, since newOutput recognises the job's file as the
    // one name not in this list.
    const QStringList before = outFiles();
    bool saw = false;
    QString queue;
    consumo::test::whenModal([&](QWidget *w) {
        // A failed check inside the callback would leave just the lambda, so what it sees is
        // stored and checked after print returns.
        saw = qobject_cast<QPrintDialog *>(w) != nullptr;
        queue = child<QComboBox>(w, "printers")->currentText();
        choose(w, choice);
        clickPrint(w);
    });
    QPrinter printer(QPrinter::HighResolution);
    consumo::test::StderrCapture err;
    QVERIFY(ReportPrinter::print(f.report, printer, nullptr));
    QVERIFY(saw);
    QCOMPARE(queue, QStringLiteral("PDF")); // the server's default queue
    // The user chose no page: nothing to tell, and the queue's Letter stays out.
    QVERIFY2(!err.text().contains(QStringLiteral("página do relatório")), qPrintable(err.text()));

    const QString path = newOutput(before);
    QVERIFY(!path.isEmpty());
    compareSheets(path, pages);
}

// The print server's PDF is remade from PostScript, so its text cannot be read
// back: each sheet is recognised by its picture, the nearest of the engine's
// pages, and must have that page's size.
void TestPrinting::compareSheets(const QString &path, const QList<int> &pages)
{
    const PdfPages printed = readPdf(path);
    const QList<QImage> sheets = rasterize(path);
    // The counts are compared first because the loop indexes all the lists by sheet.
    QCOMPARE(sheets.size(), pages.size());
    QCOMPARE(printed.sizes.size(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        const int page = pages.at(i);
        const double own = distance(sheets.at(i), m_expectedImages.at(page - 1));
        for (int other = 1; other <= m_expectedImages.size(); ++other) {
            if (other != page) {
                const double d = distance(sheets.at(i), m_expectedImages.at(other - 1));
                // Another page must be more than twice as far from the sheet as the expected one:
                // if its own distance is 4, then 8 fails and 8.5 passes. The comparison is strict,
                // so two identical pages at distance 0 fail instead of passing unnoticed.
                QVERIFY2(d > 2 * own, qPrintable(QStringLiteral("sheet %1 should be page %2 (%3) but looks like page %4 (%5)")
                                                     .arg(i + 1).arg(page).arg(own).arg(other).arg(d)));
            }
        }
        // One point of tolerance absorbs rounding on the way through PostScript. A4 is about 595
        // by 842 points and Letter 612 by 792, so a sheet on the queue's own paper is far outside
        // it.
        const QSizeF got = printed.sizes.at(i), want = m_expected.sizes.at(page - 1);
        QVERIFY2(qAbs(got.width() - want.width()) < 1 && qAbs(got.height() - want.height()) < 1,
                 qPrintable(QStringLiteral("sheet %1 is %2 x %3 pt").arg(i + 1).arg(got.width()).arg(got.height())));
    }
}

QList<int> TestPrinting::allPages() const
{
    QList<int> pages;
    for (int p = 1; p <= m_expected.texts.size(); ++p)
        pages.append(p);
    return pages;
}

void TestPrinting::dialogShowsTheReportsPage()
{
    Fixture f;
    QString paper;
    bool portrait = false;
    consumo::test::whenModal([&](QWidget *w) {
        // Armed before the click below, because that click opens the window this callback waits
        // for. Naming w keeps the print dialog, still modal, from being taken for it.
        consumo::test::whenModalOtherThan(w, [&](QWidget *properties) {
            if (auto *size = properties->findChild<QComboBox *>(QStringLiteral("pageSizeCombo")))
                paper = size->currentText();
            if (auto *button = properties->findChild<QRadioButton *>(QStringLiteral("portrait")))
                portrait = button->isChecked();
            properties->close();
        });
        child<QPushButton>(w, "properties")->click();
        w->close();
    });
    QPrinter printer(QPrinter::HighResolution);
    // The callback closes the dialog without printing, and print reports that as false. A4 is
    // expected although the queue's default is Letter.
    QVERIFY(!ReportPrinter::print(f.report, printer, nullptr));
    QCOMPARE(paper, QStringLiteral("A4"));
    QVERIFY(portrait);
}

void TestPrinting::choicesThatCannotApplyAreTold()
{
    Fixture f;
    // With windows allowed, the notice comes as a message box that the callback can read. Cases
    // that leave this off look for such notices on stderr.
    DisplayCheck::setWindowsOnAnyPlatform(true);
    QString told;
    const QStringList before = outFiles();
    consumo::test::whenModal([&](QWidget *w) {
        consumo::test::whenModalOtherThan(w, [&, w](QWidget *properties) {
            auto *size = properties->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
            size->setCurrentIndex(size->findText(QStringLiteral("US Letter"), Qt::MatchStartsWith));
            properties->findChild<QRadioButton *>(QStringLiteral("landscape"))->click();
            properties->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            // The notice appears after Print is pressed, when the properties window has already
            // been accepted, so its callback is armed here and not at the start.
            consumo::test::whenModal([&](QWidget *box) {
                if (auto *message = qobject_cast<QMessageBox *>(box))
                    told = message->text();
                box->close();
            });
            clickPrint(w);
        });
        child<QPushButton>(w, "properties")->click();
    });
    QPrinter printer(QPrinter::HighResolution);
    QVERIFY(ReportPrinter::print(f.report, printer, nullptr));
    DisplayCheck::setWindowsOnAnyPlatform(false);
    // The notice has to name the page the report keeps, A4 portrait, and both choices that were
    // dropped, the Letter paper and the landscape orientation.
    QVERIFY2(told.contains(QStringLiteral("A4 retrato")) && told.contains(QStringLiteral("papel Carta"))
                 && told.contains(QStringLiteral("paisagem")),
             qPrintable(told));
    // The job still comes out as the report's page.
    compareSheets(newOutput(before), allPages());
}

void TestPrinting::jobNotTakenIsAFailure_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("stopServer");
    QTest::addColumn<QString>("message");
    QTest::newRow("a queue refusing jobs") << "Recusa" << false
                                           << "a fila de impressão \"Recusa\" não aceitou o trabalho: ela está fechada "
                                              "para novos trabalhos (motivo informado pelo servidor: \"fila fechada "
                                              "para testes\"). Escolha outra impressora, ou peça ao administrador que "
                                              "reabra a fila, e imprima de novo.";
    QTest::newRow("the server stopped") << "PDF" << true << "não foi possível falar com o servidor de impressão";
}

void TestPrinting::jobNotTakenIsAFailure()
{
    QFETCH(QString, queue);
    QFETCH(bool, stopServer);
    QFETCH(QString, message);
    Fixture f;
    if (queue == QLatin1String("Recusa")) {
        // The reason the administrator gave: the print server forgets it
        // when it restarts, as a test here makes it do.
        QProcess reject;
        reject.start(QStringLiteral("cupsreject"), {QStringLiteral("-r"), QStringLiteral("fila fechada para testes"), queue});
        QVERIFY(reject.waitForFinished(60000) && reject.exitCode() == 0);
    }
    const QStringList before = outFiles();
    consumo::test::CapturedMessages captured;
    consumo::test::whenModal([&](QWidget *w) {
        auto *printers = child<QComboBox>(w, "printers");
        printers->setCurrentIndex(printers->findText(queue));
        // The server is stopped while the dialog is open, after it has listed its queues. PDF can
        // still be selected, and the failure comes when the job is handed over.
        if (stopServer)
            serverCommand(QStringLiteral("stop"));
        clickPrint(w);
    });
    QPrinter printer(QPrinter::HighResolution);
    // The failure is thrown by print. The boundary turns it into the message that captured
    // collects, as a user would get it.
    ExceptionBoundary::run([&] { ReportPrinter::print(f.report, printer, nullptr); });
    // Started again before any check, since a failed one would leave the case with the server down
    // for the rest. activeJobs below needs it too: it would give -1 and not 0.
    if (stopServer)
        serverCommand(QStringLiteral("start"));
    QCOMPARE(captured.messages.size(), 1);
    QVERIFY2(captured.messages.first().startsWith(QStringLiteral("O relatório não foi impresso: ")),
             qPrintable(captured.messages.first()));
    QVERIFY2(captured.messages.first().contains(message), qPrintable(captured.messages.first()));
    // One sentence end each, never the server's own full stop doubled.
    QVERIFY2(!captured.messages.first().contains(QStringLiteral(".)")) && !captured.messages.first().contains(QStringLiteral("..")),
             qPrintable(captured.messages.first()));
    QVERIFY2(captured.messages.first().endsWith(QStringLiteral("imprima de novo.")), qPrintable(captured.messages.first()));
    QCOMPARE(activeJobs(), 0);
    QCOMPARE(outFiles(), before);
}

void TestPrinting::stoppedQueueKeepsTheJobAndSaysSo()
{
    // The queue stopped by its administrator takes the job and holds it: the
    // user is told, the job is there, nothing came out yet.
    const auto lp = [](const QString &program, const QStringList &arguments) {
        QProcess p;
        p.start(program, arguments);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    // cupsdisable stops the queue from printing but lets it accept jobs, unlike the cupsreject
    // used above, which turns them away.
    QVERIFY(lp(QStringLiteral("cupsdisable"), {QStringLiteral("-r"), QStringLiteral("fila parada para testes"), QStringLiteral("PDF")}));
    // Runs on any way out of the case, a failed check included. The held job is cancelled before
    // the queue is enabled; the other way round it could print and leave an extra file for a later
    // case to trip over.
    const auto restart = qScopeGuard([&] {
        lp(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("PDF")});
        lp(QStringLiteral("cupsenable"), {QStringLiteral("PDF")});
    });
    Fixture f;
    const QStringList before = outFiles();
    DisplayCheck::setWindowsOnAnyPlatform(true);
    consumo::test::CapturedMessages captured;
    QString told;
    QString title;
    consumo::test::whenModal([&](QWidget *w) {
        consumo::test::whenModalOtherThan(w, [&](QWidget *box) {
            if (auto *message = qobject_cast<QMessageBox *>(box)) {
                told = message->text();
                title = message->windowTitle();
            }
            box->close();
        });
        clickPrint(w);
    });
    QPrinter printer(QPrinter::HighResolution);
    // A held job counts as taken, so print returns true. The QVERIFY leaves just the lambda, and
    // the case goes on to the checks below.
    ExceptionBoundary::run([&] { QVERIFY(ReportPrinter::print(f.report, printer, nullptr)); });
    DisplayCheck::setWindowsOnAnyPlatform(false);
    QVERIFY2(captured.messages.isEmpty(), qPrintable(captured.messages.join(QLatin1Char('\n'))));
    QVERIFY2(told.contains(QStringLiteral("à fila de impressão \"PDF\", mas a fila está parada (motivo informado pelo "
                                          "servidor: \"fila parada para testes\")"))
                 && told.contains(QStringLiteral("fica guardado na fila")) && told.contains(QStringLiteral("reative a fila")),
             qPrintable(told));
    QCOMPARE(title, QStringLiteral("Impressão"));
    // A job held in a stopped queue still counts as active. That makes this 1, while the output
    // folder is unchanged.
    QCOMPARE(activeJobs(), 1);
    QCOMPARE(outFiles(), before);
}

void TestPrinting::printToFileGoesThroughTheSafeWriter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");   // empty: written
    QTest::newRow("an earlier file replaced whole") << "earlier" << "";
    QTest::newRow("a link to another file") << "link" << "link simbólico";
    // Writing through this link would create "plantado", which the directory listing at the end
    // would show.
    QTest::newRow("a dangling link") << "dangling" << "link simbólico";
    // Opening a FIFO for writing waits until something reads it, so a printer that opened it would
    // hang the case.
    QTest::newRow("a FIFO") << "fifo" << "FIFO";
}

// Print to file from the print dialog: the file is complete or not there,
// never written (nor created, nor opened) through a link or into a FIFO; a
// refused name is told in the dialog, which stays open for another.
void TestPrinting::printToFileGoesThroughTheSafeWriter()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    Fixture f;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("saida.pdf"));
    const QString other = dir.filePath(QStringLiteral("outro"));
    QFile otherFile(other);
    QVERIFY(otherFile.open(QIODevice::WriteOnly) && otherFile.write("intocado") == 8);
    otherFile.close();
    const QString planted = dir.filePath(QStringLiteral("plantado"));
    // The complete contents expected afterwards: a leftover temporary file, or a "plantado"
    // created through the dangling link, would be one name too many.
    QStringList expected{QStringLiteral("outro"), QStringLiteral("saida.pdf")};
    if (kind == QLatin1String("earlier")) {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("anterior") == 8);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(other, target));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(planted, target));
    } else {
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0666) == 0);
    }
    DisplayCheck::setWindowsOnAnyPlatform(true);
    consumo::test::CapturedMessages captured;
    QString told;
    consumo::test::whenModal([&](QWidget *w) {
        auto *printers = child<QComboBox>(w, "printers");
        printers->setCurrentIndex(printers->count() - 1); // print to file
        child<QLineEdit>(w, "filename")->setText(target);
        // The dialog asks before it names an existing file (the user says
        // yes), or tells why it cannot (the user gives up).
        consumo::test::whenModalOtherThan(w, [&, w](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            // A Yes button marks the question about replacing an existing file, and accepting it
            // lets printing go on. A box without one is a refusal. The print dialog stays open
            // after that, so it must be closed as well or print would not return.
            if (QAbstractButton *yes = message ? message->button(QMessageBox::Yes) : nullptr) {
                yes->click();
                return;
            }
            told = message ? message->text() : QString();
            box->close();
            w->close();
        });
        clickPrint(w);
    });
    QPrinter printer(QPrinter::HighResolution);
    bool printed = false;
    ExceptionBoundary::run([&] { printed = ReportPrinter::print(f.report, printer, nullptr); });
    DisplayCheck::setWindowsOnAnyPlatform(false);
    QVERIFY2(captured.messages.isEmpty(), qPrintable(captured.messages.join(QLatin1Char('\n'))));
    // System is needed to list the FIFO and the dangling link, and Hidden to catch leftovers whose
    // names start with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             expected);
    QFile untouched(other);
    QVERIFY(untouched.open(QIODevice::ReadOnly));
    QCOMPARE(untouched.readAll(), QByteArray("intocado"));
    if (refusal.isEmpty()) {
        QVERIFY(printed);
        // Output printed to a file does not pass through the print server, so its text can be
        // compared directly, with no need for pictures.
        QCOMPARE(readPdf(target).texts, m_expected.texts);
    } else {
        QVERIFY(!printed);
        QVERIFY2(told.contains(target) && told.contains(refusal), qPrintable(told));
    }
}

void TestPrinting::printToFileProposesTitleAndLastFolder()
{
    Fixture f;
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("escolhido.pdf"));
    QStringList proposed;
    const auto printToFile = [&](const QString &path) {
        consumo::test::whenModal([&, path](QWidget *w) {
            auto *printers = child<QComboBox>(w, "printers");
            printers->setCurrentIndex(printers->count() - 1); // print to file
            auto *file = child<QLineEdit>(w, "filename");
            // The proposal is read before it is overwritten with the path of this run.
            proposed << file->text();
            file->setText(path);
            clickPrint(w);
        });
        QPrinter printer(QPrinter::HighResolution);
        QVERIFY(ReportPrinter::print(f.report, printer, nullptr));
    };
    printToFile(chosen);
    printToFile(dir.filePath(QStringLiteral("segundo.pdf")));
    QCOMPARE(proposed.value(0), QDir::home().filePath(kTitle + QStringLiteral(".pdf")));
    // The folder of the first file is remembered but not its name: after escolhido.pdf the
    // proposal is the title again, in the same folder. Each run makes a new QPrinter, so the
    // folder is kept outside it.
    QCOMPARE(proposed.value(1), dir.filePath(kTitle + QStringLiteral(".pdf")));
    const QString info = run(QStringLiteral("pdfinfo"), {chosen});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Title: +") + QRegularExpression::escape(kTitle) + "$",
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));
    QCOMPARE(readPdf(chosen).texts, m_expected.texts);
}

void TestPrinting::previewPrintsStartWithAllPages()
{
    Fixture f;
    QTemporaryDir dir;
    TF_Preview preview;
    const auto printFromPreview = [&](const QString &path, const Choice &choice) {
        // The preview is itself a modal window, so the callback has to wait for a modal window
        // other than that one.
        consumo::test::whenModalOtherThan(&preview, [&, choice, path](QWidget *w) {
            auto *printers = child<QComboBox>(w, "printers");
            printers->setCurrentIndex(printers->count() - 1); // print to file
            child<QLineEdit>(w, "filename")->setText(path);
            choose(w, choice);
            clickPrint(w);
        });
        preview.B_ImprimeClick(nullptr);
    };
    consumo::test::whenModal([&](QWidget *) {
        // Execute has only just shown the preview, so the callback waits here for the whole
        // document before it prints.
        QTRY_VERIFY(preview.Executed() && preview.document()->isComplete());
        printFromPreview(dir.filePath(QStringLiteral("faixa.pdf")), Choice{2, 3});
        // The order matters: this follows the print of pages 2 to 3 and leaves the range controls
        // alone. A range carried over from the first print would give two pages here instead of
        // all of them.
        printFromPreview(dir.filePath(QStringLiteral("todas.pdf")), Choice{});
        preview.close();
    });
    preview.Execute(f.report);
    QCOMPARE(readPdf(dir.filePath(QStringLiteral("faixa.pdf"))).texts.size(), 2);
    QCOMPARE(readPdf(dir.filePath(QStringLiteral("todas.pdf"))).texts, m_expected.texts);
}

// Every piece of Qt's print dialog and print engine that printing relies on is
// there in this Qt: a Qt that renames or drops one fails here.
void TestPrinting::dialogPartsAreAllFound()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    auto *parts = new QtPrintDialogParts(dialog);
    parts->checkFirst([] { return true; });
    bool setupWhole = false;
    parts->whenPageSetup([&](QDialog &, QComboBox *sizes, QRadioButton *portrait) { setupWhole = sizes && portrait; });
    consumo::test::whenModal([&](QWidget *w) {
        consumo::test::whenModalOtherThan(w, [](QWidget *properties) { properties->close(); });
        // Tested for null, unlike in the other cases, so that a missing button ends in the checks
        // below and not in a crash.
        if (auto *properties = child<QPushButton>(w, "properties"))
            properties->click();
        w->close();
    });
    dialog.exec();
    // The queue options are looked up for a native printer and not for PDF output, so without a
    // queue the checks below would not cover them.
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat); // the queue options are looked for
    parts->queueOptions(printer);
    QVERIFY(setupWhole);
    QCOMPARE(parts->missing(), QStringList());
    // Compared with the full list as well, so a piece that was not looked for at all also fails.
    QCOMPARE(parts->found(), QtPrintDialogParts::expected());
    QVERIFY(parts->missingMessage().isEmpty());
}

void TestPrinting::missingDialogPartIsTold_data()
{
    QTest::addColumn<QString>("hidden"); // empty: none
    QTest::addColumn<QString>("told");   // empty: nothing
    QTest::newRow("none") << "" << "";
    QTest::newRow("the paper box") << "pageSizeCombo" << "o papel do relatório nas propriedades da impressora";
    QTest::newRow("the portrait button") << "portrait" << "a orientação retrato nas propriedades da impressora";
}

// A piece of Qt's page setup that this Qt would lack: the report still
// prints, and the user is told that a choice may not have applied.
void TestPrinting::missingDialogPartIsTold()
{
    QFETCH(QString, hidden);
    QFETCH(QString, told);
    Fixture f;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("saida.pdf"));
    // Must exist before the dialog is created and last until print returns, because it works on
    // widgets as they are polished.
    const PieceHider hider(hidden);
    consumo::test::whenModal([&](QWidget *w) {
        auto *printers = child<QComboBox>(w, "printers");
        printers->setCurrentIndex(printers->count() - 1); // print to file
        child<QLineEdit>(w, "filename")->setText(target);
        // The properties window has to be opened even though nothing is changed in it: the paper
        // box and the portrait button are polished when it shows, and that is when the hider
        // renames them.
        consumo::test::whenModalOtherThan(w, [&, w](QWidget *properties) {
            properties->close();
            clickPrint(w);
        });
        child<QPushButton>(w, "properties")->click();
    });
    QPrinter printer(QPrinter::HighResolution);
    consumo::test::CapturedMessages captured;
    consumo::test::StderrCapture err;
    QVERIFY(ReportPrinter::print(f.report, printer, nullptr));
    QVERIFY2(captured.messages.isEmpty(), qPrintable(captured.messages.join(QLatin1Char('\n'))));
    // The missing piece costs a warning and no more: the file still holds all the pages.
    QCOMPARE(readPdf(target).texts, m_expected.texts);
    const QString text = err.text();
    // With nothing hidden there must be no printing notice at all, which keeps the warning from
    // appearing on a complete dialog.
    if (told.isEmpty()) {
        QVERIFY2(!text.contains(QStringLiteral("Impressão:")), qPrintable(text));
    } else {
        QVERIFY2(text.contains(QStringLiteral("Impressão: Algumas escolhas da janela de impressão podem não ter sido "
                                              "aplicadas"))
                     && text.contains(told),
                 qPrintable(text));
    }
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
