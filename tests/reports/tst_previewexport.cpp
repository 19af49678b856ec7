// "Exportar" in the preview: the report written to PDF, CSV and XLSX and read
// back, by the exporter alone and through the window's save dialog driven as a
// user drives it; targets that cannot be written keep the old file; stopping an
// export leaves no file; the file types and the proposed name.
#include "../export/ExportFixture.h"
#include "support/CapturedMessages.h"
#include "support/LayoutRows.h"
#include "support/ModalDriver.h"

#include "base/ModuleError.h"
#include "base/SilentAbort.h"
#include "controls/TNumEdit.h"
#include "engine/MemoryRowSource.h"
#include "engine/PagedDocument.h"
#include "pdf/PdfExporter.h"
#include "engine/Report.h"
#include "export/LayoutColumns.h"
#include "reports/ReportLayoutLabels.h"
#include "export/XlsxWriter.h"
#include "forms/ExportFileTypes.h"
#include "forms/PreviewKeys.h"
#include "forms/TF_Preview.h"
#include "reports/ProgressRowSource.h"
#include "reports/ReportFileExport.h"
#include "reports/ReportOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>

using namespace consumo;
using namespace consumo::test;
using Format = PreviewExport::Format;

// Lets a QVariant hold the enum, which addColumn and QFETCH need for the "format" and "filter"
// columns. The macro must stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(PreviewExport::Format)

namespace {

const QString kLayout = QStringLiteral("ppReport_FOM");
const QString kCompany = QStringLiteral("Karvo Indústria de Máquinas Ltda");
// Written to a target before an export, so a later byte comparison tells a file left alone from
// one that was replaced or cut short.
const QByteArray kOldBytes = "o arquivo de antes\n";

// The report as the run hands it to the preview: rows of the layout, the
// company line and a print event that writes the user line.
struct Fixture {
    // The two row sources are declared before the report, which receives their addresses. Members
    // are destroyed in reverse order, so the report goes before the sources it points at.
    MemoryRowSource rows;
    MemoryRowSource company{QStringList{QStringLiteral("RAZAO_SOCIAL")}};
    Report report;

    // The report keeps the address of rows, and the print event captures this, so a fixture has to
    // stay where it was built. A copy would still refer to the first object's sources.
    explicit Fixture(int count)
        : rows(layoutRows(kLayout, count)), report(Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(kLayout)))
    {
        company.addRow({kCompany});
        report.setRowSource(&rows);
        // A fixed clock gives two reports built at different moments the same date and time, so
        // their texts can be compared.
        report.setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(8, 30)); });
        // The company line and the user line are set in the event, not in the layout. The PDF
        // check looks for both texts in the output, so it also proves that an export runs this
        // event.
        report.setBeforePrint([this](Report &r) {
            r.setNamedSource(QStringLiteral("ppBDEEmp"), &company, 0);
            r.setLabelCaption(QStringLiteral("ppLabel8"), QStringLiteral("Usuário: Ana"));
        });
    }
};

QString suffixOf(Format f) { return ExportFileTypes::suffix(f); }

// The file read back: the rows under the layout's captions for CSV and XLSX
// (and the filter lines of the XLSX), the pages' text for PDF, the same as
// the engine's own PDF of the report.
void verifyWritten(Format format, const QString &path, Fixture &f)
{
    // The expected captions come from the same column description the export is meant to follow,
    // and each column also names the field its values are read from further down.
    const QList<ExportColumn> columns =
        LayoutColumns::describe(f.report, f.rows.fieldNames(), ReportLayoutLabels::exportHeaders());
    QStringList headers;
    for (const ExportColumn &c : columns)
        headers << c.header;
    // Without this check a file headed by raw field names would still match the headers if the
    // captions were missing from the description.
    QVERIFY(headers != f.rows.fieldNames());   // the layout's captions, not the field names
    QList<QStringList> records;
    switch (format) {
    case Format::Pdf: {
        QTemporaryDir dir;
        // The reference is printed from a second fixture with the same row count, so nothing the
        // first export did to f.report can influence it. This relies on layoutRows giving equal
        // rows for equal counts.
        Fixture direct(f.rows.rowCount());
        const QString reference = dir.filePath(QStringLiteral("referencia.pdf"));
        PdfExporter::write(direct.report, reference);
        const QString text = pdfText(path);
        QVERIFY(text.contains(kCompany));
        QVERIFY(text.contains(QStringLiteral("Usuário: Ana")));
        QCOMPARE(text, pdfText(reference));
        // The PDF has no records to compare, so it leaves before the row checks that follow the
        // switch.
        return;
    }
    case Format::Csv: {
        const QByteArray bytes = fileBytes(path);
        // The file must open with the three bytes of the UTF-8 byte order mark. They are dropped
        // before parsing, otherwise they would stick to the first caption and it would not compare
        // equal.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        records = parseCsv(bytes.mid(3), ';');
        break;
    }
    case Format::Xlsx: {
        records = readXlsxSheet(path, XlsxWriter::rowsSheetName(), QStringLiteral("%d/%m/%Y"));
        QList<QStringList> filter = readXlsxSheet(path, XlsxWriter::filterSheetName());
        QStringList lines;
        // Only the first cell of a row holds a filter line; value(0) gives an empty string for an
        // empty row, where at(0) would assert.
        for (const QStringList &row : filter)
            lines << row.value(0);
        QVERIFY2(lines.contains(QStringLiteral("Período: 01/01/2024 a 31/12/2024")), qPrintable(lines.join('|')));
        QVERIFY2(lines.join('\n').contains(kCompany), qPrintable(lines.join('|')));
        break;
    }
    }
    // One record for the captions plus one for each row: 300 rows make 301 records. A mismatch
    // returns here, so first() and at(r + 1) below cannot run past the list.
    QCOMPARE(records.size(), f.rows.rowCount() + 1);
    QCOMPARE(records.first(), headers);
    for (int r = 0; r < f.rows.rowCount(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant expected = f.rows.value(r, columns.at(c).field);
            // Record 0 holds the captions, so row r is found at r + 1. A record with too few cells
            // yields an empty string here and is reported as a difference.
            const QString actual = records.at(r + 1).value(c);
            // The column's decimal limit is applied only to the CSV. On a mismatch the message
            // gives the row, the field, the expected value and the value read.
            QVERIFY2(sameValue(expected, actual, format == Format::Csv,
                               format == Format::Csv ? columns.at(c).maxDecimals : -1),
                     qPrintable(QStringLiteral("linha %1, %2: %3 / %4").arg(r).arg(columns.at(c).field, expected.toString(), actual)));
        }
    }
}

// Acts on the next modal message box, as whenModal does on any modal window.
void whenMessageBox(std::function<void(QMessageBox *)> action)
{
    // A message box blocks its caller in its own event loop, so the answer has to come from a
    // timer armed beforehand. The parent is qApp because the timer outlives this function.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        // Looks again every 10 ms and passes over other modal windows, such as the save dialog,
        // until a message box is on top and visible.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
            // Stopped before the action runs, because the action may enter another event loop in
            // which the timer would fire a second time. It is deleted later, since this code runs
            // inside its own signal.
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

// Finds the button by its caption without the mnemonic mark, so "&Sim" matches "Sim". If no
// caption matches, the failure names the button wanted and the text of the box.
void clickButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (QString(b->text()).remove(QLatin1Char('&')) == text) {
            b->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("sem o botão %1 em: %2").arg(text, box->text())));
}

// A file system mounted for one test and unmounted after it.
class Mount {
public:
    // Any result other than zero counts as failure, including the negative values execute gives
    // when the program cannot start or crashes. m_folder is set only on success, so the destructor
    // unmounts only what was mounted.
    bool mount(const QString &options, const QString &folder)
    {
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                       options, QStringLiteral("tmpfs"), folder})
            != 0)
            return false;
        m_folder = folder;
        return true;
    }
    ~Mount()
    {
        if (!m_folder.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {m_folder});
    }

private:
    QString m_folder;
};

// A target that cannot be written, with an old file that must stay: the
// target itself, or a file the link points at.
struct Target {
    QString path;        // what the user chooses
    QString kept;        // the file whose bytes must not change
    // Left empty when the folder itself does not exist; verifyTargetKept then checks that the path
    // was not created.
    QStringList folder;  // the files of the target's folder afterwards
    QString reason;      // in the message
};

// kind: "link", "missing folder", "full disk". Skips when a file system
// cannot be mounted.
Target prepareTarget(const QString &kind, const QString &root, Format format, Mount &mount)
{
    const QString name = QStringLiteral("consumo.") + suffixOf(format);
    Target t;
    if (kind == QLatin1String("link")) {
        // The old bytes sit in the file the link points at, under another name, so writing through
        // the link would show up as changed contents there.
        t.kept = root + QStringLiteral("/alheio.txt");
        writeFileBytes(t.kept, kOldBytes);
        t.path = root + u'/' + name;
        QFile::link(t.kept, t.path);
        // The order counts, because the list is compared as a whole with the folder's listing:
        // "alheio.txt" comes before "consumo.csv".
        t.folder = QStringList{QStringLiteral("alheio.txt"), name};
        t.reason = QStringLiteral("o caminho é um link simbólico, e um link nunca é seguido");
    } else if (kind == QLatin1String("missing folder")) {
        // kept and folder stay empty, as there is neither an old file nor a folder to list
        // afterwards.
        t.path = root + QStringLiteral("/nao-existe/") + name;
        t.reason = QStringLiteral("a pasta não existe");
    } else {
        const QString disk = root + QStringLiteral("/cheio");
        QDir(root).mkdir(QStringLiteral("cheio"));
        // Returning with an empty path is the signal to the callers that the mount failed, and
        // they skip the test.
        if (!mount.mount(QStringLiteral("size=64k"), disk))
            return t;
        t.path = disk + u'/' + name;
        t.kept = t.path;
        // Written after the mount, since a file put in the folder earlier would be hidden by the
        // mounted file system.
        writeFileBytes(t.kept, kOldBytes);
        t.folder = QStringList{name};
        // libxlsxwriter tells only that the workbook could not be written.
        t.reason = format == Format::Xlsx ? QStringLiteral("a gravação da planilha falhou")
                                          : QStringLiteral("não há espaço livre no disco");
    }
    return t;
}

// A failed check returns from this function only, not from the test that called it, so the tests
// call it as their last step.
void verifyTargetKept(const Target &t)
{
    if (!t.kept.isEmpty())
        QCOMPARE(fileBytes(t.kept), kOldBytes);
    // With a listing, the folder must hold exactly the expected names, which also catches a
    // temporary file left beside the target. Without one, the target must not exist at all.
    if (!t.folder.isEmpty()) {
        QCOMPARE(filesIn(QFileInfo(t.path).absolutePath()), t.folder);
    } else {
        QVERIFY(!QFileInfo::exists(t.path));
    }
    if (QFileInfo(t.path).isSymLink())
        QCOMPARE(QFileInfo(t.path).symLinkTarget(), t.kept);
}

// Each row supplies a single Format value, so the caller must have declared that column and no
// other. The prefix goes in front of the row names, which have to be unique within a test.
void addFormatRows(const char *prefix = "")
{
    QTest::newRow(qPrintable(QString::fromLatin1(prefix) + "PDF")) << Format::Pdf;
    QTest::newRow(qPrintable(QString::fromLatin1(prefix) + "CSV")) << Format::Csv;
    QTest::newRow(qPrintable(QString::fromLatin1(prefix) + "XLSX")) << Format::Xlsx;
}

// Opens the report through the run's output as the form does, and runs the
// scenario on the window once its pages are counted.
void withPreview(Report &report, const std::function<void(TF_Preview &)> &scenario)
{
    // Set by the handler once the window proves to be a TF_Preview. A failed check inside the
    // handler leaves only the handler, so this flag is what tells the outer function that the
    // preview never came.
    bool ran = false;
    // Armed before the preview opens, because ReportOutput::preview does not hand control back
    // while the window is up. Capturing by reference works for the same reason: the handler runs
    // before this function ends.
    whenModal([&](QWidget *w) {
        auto *preview = qobject_cast<TF_Preview *>(w);
        QVERIFY(preview);
        ran = true;
        // Keeps processing events while it waits, so the pages can be counted in the meantime; a
        // plain check would block that work.
        QTRY_VERIFY(preview->Executed() && preview->document()->isComplete());
        scenario(*preview);
        // The scenario may have closed the window already. Otherwise it is closed here, so that
        // the call which opened it can return.
        if (preview->isVisible())
            preview->close();
    });
    ReportOutput::preview(report, nullptr);
    QVERIFY(ran);
}

// Finds a child by its object name, so renaming a button or action of the window breaks these
// tests. A missing child stops at the assertion in debug builds.
template <typename T>
T *part(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QString::fromLatin1(name));
    Q_ASSERT(found);
    return found;
}

// What the user does in the save dialog: the type chosen from the list and
// the name typed; what the dialog showed is kept for the test.
struct SaveDialogVisit {
    // Stays false if the dialog never opened or was not a QFileDialog. The tests check it first,
    // because the other fields then hold only their defaults.
    bool seen = false;
    QStringList filters;
    QString proposed;          // the name field as the dialog opened
    QString folder;            // the folder it opened in
    QString afterTypeChange;   // the name field once the type was chosen
    bool nameShownWhole = false;
    QStringList cutTitles;     // column titles the dialog cuts
};

// What this run chose in the last save dialog accepted: the session proposes it again.
Format g_lastFormat = Format::Pdf;
// Empty until a dialog has been filled in, and shared by every test of the run, like the format
// above.
QString g_lastFolder;

// The expected opening folder. The tests save into temporary folders that are removed when each
// test row ends, so the last folder is often gone by the next one, and the home folder is then
// expected.
QString rememberedFolder()
{
    return QFileInfo(g_lastFolder).isDir() ? g_lastFolder : QDir::homePath();
}

// What the dialog shows as it opens: the proposed name whole, each column title whole.
void readSaveDialog(QFileDialog *fd, SaveDialogVisit &visit)
{
    // This is the object name inside Qt's own file dialog, as are "treeView" and "fileTypeCombo";
    // a native dialog has no such children.
    auto *name = part<QLineEdit>(fd, "fileNameEdit");
    visit.proposed = name->text();
    visit.folder = fd->directory().absolutePath();
    // Allows 8 pixels beyond the text for the field's frame and margins: a name 300 pixels wide
    // needs a field of at least 308.
    visit.nameShownWhole = name->fontMetrics().horizontalAdvance(visit.proposed) + 8 <= name->width();
    auto *details = fd->findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(details);
    QHeaderView *header = details->header();
    for (int section = 0; section < header->count(); ++section) {
        const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
        // Hidden columns are passed over, since nobody sees their titles. The visible ones must
        // have room for the title plus the same 8 pixels.
        if (!header->isSectionHidden(section)
            && header->sectionSize(section) < QFontMetrics(header->font()).horizontalAdvance(title) + 8)
            visit.cutTitles << title;
    }
}

void fillSaveDialog(QWidget *dialog, Format format, const QString &typed, SaveDialogVisit &visit)
{
    auto *fd = qobject_cast<QFileDialog *>(dialog);
    QVERIFY(fd);
    visit.seen = true;
    visit.filters = fd->nameFilters();
    auto *name = part<QLineEdit>(fd, "fileNameEdit");
    // Read before anything is changed, because choosing a type rewrites the name field.
    readSaveDialog(fd, visit);
    auto *types = part<QComboBox>(fd, "fileTypeCombo");
    // The enum value serves as the position in the type list, so the order of Format and the order
    // of the dialog's filters have to agree.
    const int index = int(format);
    types->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the user.
    // It is emitted by hand so the dialog reacts as it would to a real choice.
    emit types->activated(index);
    visit.afterTypeChange = name->text();
    // Set at once: typing would open the name completer's list.
    name->setFocus();
    name->setText(typed);
    // Noted before Return is pressed, for the expectations of the next test row that opens the
    // dialog.
    g_lastFormat = format;
    g_lastFolder = QFileInfo(typed).absolutePath();
    QTest::keyClick(name, Qt::Key_Return);
}

// The click or key is delivered at once, and the dialogs run in event loops inside that call. The
// callers therefore read the status and the buttons on the very next line, when the export has
// ended.
void startExport(TF_Preview &preview, bool byShortcut)
{
    if (byShortcut)
        QTest::keyClick(preview.pageField(), Qt::Key_E, Qt::ControlModifier);
    else
        QTest::mouseClick(part<QToolButton>(&preview, "B_Exporta"), Qt::LeftButton);
}

} // namespace

// The tests go from the naming rules, through the exporter writing without a window, to the whole
// path of button, save dialog, question and status line.
class TestPreviewExport : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so code that builds a default QLocale formats numbers and
    // dates the Brazilian way throughout; cleanupTestCase sets the C locale afterwards.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // Qt Test calls the function ending in _data first and then the test once for each row. The
    // slots run in the order declared here.
    void fileNameOf_data();
    void fileNameOf();
    void proposedName();
    void chooseFileType_data();
    void chooseFileType();
    void progressOfRows();

    void writesEachFormat_data();
    void writesEachFormat();
    void failingTargetKeepsOldFile_data();
    void failingTargetKeepsOldFile();
    void stoppedExportLeavesNoFile_data();
    void stoppedExportLeavesNoFile();

    void commandAndShortcut();
    void exportFromWindow_data();
    void exportFromWindow();
    void failingWriteInWindow_data();
    void failingWriteInWindow();
    void interruptExport_data();
    void interruptExport();
};

void TestPreviewExport::fileNameOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("expected");
    const QString report = ReportFileExport::reportName();
    QTest::newRow("period") << report << QDate(2026, 3, 1) << QDate(2026, 3, 31)
                            << "Consumo por Objeto de Custo 01-03-2026 a 31-03-2026";
    QTest::newRow("no period") << report << QDate() << QDate() << "Consumo por Objeto de Custo";
    // The period is added only when both dates are valid; one date alone gives the bare name.
    QTest::newRow("half a period") << report << QDate(2026, 3, 1) << QDate() << "Consumo por Objeto de Custo";
    // Each slash, colon and backslash becomes one hyphen and the spaces stay, so "1/2: a\b" turns
    // into "1-2- a-b".
    QTest::newRow("slashes and colons") << "Consumo 1/2: a\\b" << QDate(2025, 12, 1) << QDate(2026, 1, 31)
                                        << "Consumo 1-2- a-b 01-12-2025 a 31-01-2026";
    QTest::newRow("characters Windows refuses") << "a*b?c\"d<e>f|g" << QDate() << QDate() << "a-b-c-d-e-f-g";
    QTest::newRow("line break") << "a\nb" << QDate() << QDate() << "a-b";
    // Dots and spaces are stripped from both ends, however they are mixed, while the accented
    // letter stays.
    QTest::newRow("hidden, trailing dots") << ".. relatório. ." << QDate() << QDate() << "relatório";
    // Stripping "..." leaves an empty name, and the report's own name takes its place.
    QTest::newRow("nothing left") << "..." << QDate() << QDate() << report;
}

void TestPreviewExport::fileNameOf()
{
    QFETCH(QString, name);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, expected);
    QCOMPARE(ReportFileExport::fileNameOf(name, first, last), expected);
}

void TestPreviewExport::proposedName()
{
    // The period of the rows, whatever the module's date format says.
    Fixture f(10);
    QCOMPARE(ReportFileExport(f.report).proposedName(), QString("Consumo por Objeto de Custo 01-01-2024 a 31-12-2024"));
    // With no rows there is no period to read, so the name comes without dates.
    Fixture empty(0);
    QCOMPARE(ReportFileExport(empty.report).proposedName(), QString("Consumo por Objeto de Custo"));
}

void TestPreviewExport::chooseFileType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Format>("filter");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("no extension takes the type's") << "/d/relatorio" << Format::Xlsx << Format::Xlsx << "/d/relatorio.xlsx";
    // The typed extension decides: with the PDF filter selected, "r.csv" is still written as CSV
    // and the path is unchanged.
    QTest::newRow("a known extension wins over the type") << "/d/r.csv" << Format::Pdf << Format::Csv << "/d/r.csv";
    // The extension is recognised in any case, but the path keeps the user's capitals.
    QTest::newRow("extension in capitals") << "/d/r.PDF" << Format::Xlsx << Format::Pdf << "/d/r.PDF";
    QTest::newRow("another extension stays, the type's added") << "/d/r.v2" << Format::Csv << Format::Csv
                                                              << "/d/r.v2.csv";
    QTest::newRow("a hidden name is no extension") << "/d/.csv" << Format::Pdf << Format::Pdf << "/d/.csv.pdf";
    // Only the last part of the path is searched for an extension, so the ".csv" of the folder
    // does not count.
    QTest::newRow("a dot in the folder only") << "/d.csv/r" << Format::Csv << Format::Csv << "/d.csv/r.csv";
}

void TestPreviewExport::chooseFileType()
{
    QFETCH(QString, path);
    QFETCH(Format, filter);
    QFETCH(Format, format);
    QFETCH(QString, chosen);
    // The filter is passed as the text a file dialog returns, so this also checks that the text
    // leads back to its format.
    const ExportFileTypes::Choice choice = ExportFileTypes::choose(path, ExportFileTypes::nameFilter(filter));
    QCOMPARE(choice.format, format);
    QCOMPARE(choice.path, chosen);
    // Changing the type in the dialog swaps a known extension only.
    QCOMPARE(ExportFileTypes::withSuffix(QStringLiteral("r.pdf"), Format::Xlsx), QString("r.xlsx"));
    QCOMPARE(ExportFileTypes::withSuffix(QStringLiteral("r.v2"), Format::Csv), QString("r.v2.csv"));
}

void TestPreviewExport::progressOfRows()
{
    MemoryRowSource source(QStringList{QStringLiteral("A")});
    // Ten rows past two full steps, so the last row does not fall on a step and its report has to
    // come from reaching the end.
    const int count = 2 * ProgressRowSource::Step + 10;
    for (int i = 0; i < count; ++i)
        source.addRow({i});
    QList<qint64> told;
    // Rows are told as a count starting at 1, so reading index 0 reports 1. The total must be the
    // full number of rows in every call.
    const ProgressRowSource rows(source, [&](qint64 reached, qint64 total) {
        QCOMPARE(total, qint64(count));
        told << reached;
    });
    for (int i = 0; i < count; ++i) {
        QCOMPARE(rows.value(i, 0).toInt(), i);
        rows.value(qMax(0, i - 1), 0);   // reading back tells nothing
    }
    const qint64 step = ProgressRowSource::Step;
    // The first row, one report per step after it, and the last row. With a Step of 100, the 210
    // rows would give 1, 101, 201 and 210.
    QCOMPARE(told, (QList<qint64>{1, 1 + step, 1 + 2 * step, count}));
}

void TestPreviewExport::writesEachFormat_data()
{
    QTest::addColumn<Format>("format");
    addFormatRows();
}

void TestPreviewExport::writesEachFormat()
{
    QFETCH(Format, format);
    Fixture f(300);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("consumo.") + suffixOf(format));
    // An old file is in place first, so a successful export has to replace it and not merely
    // create a new one.
    writeFileBytes(path, kOldBytes);
    qint64 reached = 0;
    qint64 total = 0;
    ReportFileExport(f.report).write(format, path, [&](qint64 done, qint64 all) {
        // Progress may repeat a value but never go back. The final values are compared after the
        // export, which shows that the last call reached all 300 rows.
        QVERIFY(done >= reached);
        reached = done;
        total = all;
    });
    QCOMPARE(reached, qint64(300));
    QCOMPARE(total, qint64(300));
    // The export must be the only file in the folder, so no temporary file may stay beside it.
    QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(path).fileName()});
    verifyWritten(format, path, f);
}

void TestPreviewExport::failingTargetKeepsOldFile_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("kind");
    // Three kinds of target in three formats make nine rows, named like "link, csv".
    for (const char *kind : {"link", "missing folder", "full disk"}) {
        for (Format format : {Format::Pdf, Format::Csv, Format::Xlsx})
            QTest::addRow("%s, %s", kind, qPrintable(suffixOf(format))) << format << QString::fromLatin1(kind);
    }
}

void TestPreviewExport::failingTargetKeepsOldFile()
{
    QFETCH(Format, format);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // Declared after the temporary folder so that it is destroyed first: the file system must be
    // unmounted before the folder beneath it can be removed.
    Mount mount;
    const Target t = prepareTarget(kind, dir.path(), format, mount);
    if (t.path.isEmpty())
        QSKIP("Não foi possível montar um sistema de arquivos pequeno (é preciso ser root).");
    // The full disk holds 64 KB, so that case needs enough rows to overflow it. The other targets
    // are refused whatever the size, and 50 rows keep them quick.
    Fixture f(kind == QLatin1String("full disk") ? 3000 : 50);
    try {
        // An empty progress function is passed, so the exporter has to work without one. Reaching
        // the next line means that no error was raised, and the test fails there.
        ReportFileExport(f.report).write(format, t.path, {});
        QFAIL("o arquivo foi dado por gravado");
    } catch (const ModuleError &e) {
        // The message has to open with the chosen path, and further on give the reason prepared
        // for this kind of target.
        QVERIFY2(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo %1").arg(t.path)),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(t.reason), qPrintable(e.message()));
    }
    verifyTargetKept(t);
}

void TestPreviewExport::stoppedExportLeavesNoFile_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<bool>("existing");
    for (Format format : {Format::Pdf, Format::Csv, Format::Xlsx}) {
        QTest::addRow("%s, new file", qPrintable(suffixOf(format))) << format << false;
        QTest::addRow("%s, over an old file", qPrintable(suffixOf(format))) << format << true;
    }
}

void TestPreviewExport::stoppedExportLeavesNoFile()
{
    QFETCH(Format, format);
    QFETCH(bool, existing);
    Fixture f(500);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("consumo.") + suffixOf(format));
    if (existing)
        writeFileBytes(path, kOldBytes);
    qint64 stoppedAt = 0;
    // The progress function is the only way to stop an export here: what it throws must pass
    // through the writer and reach the caller as the same SilentAbort.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ReportFileExport(f.report).write(format, path, [&](qint64 done, qint64) {
        if (done > 100) {
            stoppedAt = done;
            throw SilentAbort();
        }
    }));
    // Proves that the stop came part-way. Had the only call past 100 been the last one, stoppedAt
    // would be 500 and this would fail.
    QVERIFY(stoppedAt > 100 && stoppedAt < 500);
    // An old file must keep its bytes and stay alone in the folder; with none before, the folder
    // must end up empty.
    if (existing) {
        QCOMPARE(fileBytes(path), kOldBytes);
        QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(path).fileName()});
    } else {
        QCOMPARE(filesIn(dir.path()), QStringList());
    }
}

void TestPreviewExport::commandAndShortcut()
{
    {
        // Without an exporter (a preview nobody can export from) the command is off.
        TF_Preview bare;
        QVERIFY(!part<QToolButton>(&bare, "B_Exporta")->isEnabled());
    }
    Fixture f(20);
    withPreview(f.report, [](TF_Preview &preview) {
        auto *button = part<QToolButton>(&preview, "B_Exporta");
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QString("&Exportar"));
        QAction *action = part<QAction>(&preview, "Exportar1");
        QVERIFY(preview.popupMenu()->actions().contains(action));
        QVERIFY(action->isEnabled());
        const QKeySequence shortcut = action->shortcut();
        QCOMPARE(shortcut, QKeySequence(QStringLiteral("Ctrl+E")));
        // No other command of the window, no standard key of Qt's, no key of
        // the page field's table.
        for (const QAction *other : preview.actions())
            if (other != action)
                QVERIFY2(other->shortcut() != shortcut, qPrintable(other->objectName()));
        // Walks the standard keys by number, which works because their enum values run without
        // gaps from HelpContents to Cancel.
        for (int key = QKeySequence::HelpContents; key <= QKeySequence::Cancel; ++key)
            QVERIFY2(!QKeySequence::keyBindings(QKeySequence::StandardKey(key)).contains(shortcut),
                     qPrintable(QString::number(key)));
        // The page field's table must give no page move and no scrolling for Ctrl+E, otherwise the
        // key would have two meanings while that field has the focus.
        const PreviewKeys::Action keys = PreviewKeys::forKey(Qt::Key_E, Qt::ControlModifier, PreviewKeys::Scroll{});
        QCOMPARE(keys.page, PreviewKeys::PageMove::None);
        QCOMPARE(keys.vertical, PreviewKeys::Vertical::Keep);
        QVERIFY(!keys.horizontal);
    });
}

void TestPreviewExport::exportFromWindow_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<bool>("byShortcut");
    QTest::addColumn<QString>("oldFile");   // "", or the answer to the question
    QTest::newRow("PDF by the button") << Format::Pdf << false << "";
    QTest::newRow("CSV by Ctrl+E") << Format::Csv << true << "";
    QTest::newRow("XLSX by the button") << Format::Xlsx << false << "";
    QTest::newRow("XLSX over an old file, replaced") << Format::Xlsx << true << "Sim";
    QTest::newRow("CSV over an old file, kept") << Format::Csv << false << "Não";
}

void TestPreviewExport::exportFromWindow()
{
    QFETCH(Format, format);
    QFETCH(bool, byShortcut);
    QFETCH(QString, oldFile);
    Fixture f(300);
    QTemporaryDir dir;
    const QString typed = dir.filePath(QStringLiteral("saida"));   // the type's extension is added
    const QString path = typed + u'.' + suffixOf(format);
    if (!oldFile.isEmpty())
        writeFileBytes(path, kOldBytes);
    // The handlers below fill these variables by reference. They are declared outside the scenario
    // because the checks come after the preview has closed.
    SaveDialogVisit visit;
    SaveDialogVisit again;   // the dialog once more after "Não"
    QString question;
    QString status;
    // Taken before the dialog is filled in, which overwrites both remembered values. The rows
    // depend on the one before: the first expects ".pdf" from the initial value, the CSV row still
    // expects ".pdf", and the XLSX row after it expects ".csv".
    const Format rememberedFormat = g_lastFormat;
    const QString folderProposed = rememberedFolder();
    withPreview(f.report, [&](TF_Preview &preview) {
        // The preview is itself modal, so the handler has to leave it out and wait for the save
        // dialog on top of it.
        whenModalOtherThan(&preview, [&](QWidget *dialog) {
            // Armed before the dialog is filled in, because the question about the old file blocks
            // as soon as it appears.
            if (!oldFile.isEmpty())
                whenMessageBox([&](QMessageBox *box) {
                    question = box->text();
                    clickButton(box, oldFile);
                    // The box's own loop ends only after this handler returns, so the watcher for
                    // the second dialog is in place before that dialog can open.
                    if (oldFile == QStringLiteral("Não"))
                        whenModalOtherThan(&preview, [&](QWidget *dialog) {
                            auto *fd = qobject_cast<QFileDialog *>(dialog);
                            QVERIFY(fd);
                            again.seen = true;
                            // Reuses the list for the one filter selected, unlike the first visit,
                            // where it holds all the filters offered.
                            again.filters = QStringList{fd->selectedNameFilter()};
                            readSaveDialog(fd, again);
                            // Cancelling the second dialog ends the command, so the old file is
                            // the outcome to check.
                            fd->reject();
                        });
                });
            fillSaveDialog(dialog, format, typed, visit);
        });
        startExport(preview, byShortcut);
        status = preview.statusLabel()->text();
        QVERIFY(!preview.isExporting());
    });
    QVERIFY(visit.seen);
    QCOMPARE(visit.filters, ExportFileTypes::nameFilters());
    QCOMPARE(visit.filters.size(), 3);
    // The type and folder chosen last in this session are proposed again.
    QCOMPARE(visit.proposed, "Consumo por Objeto de Custo 01-01-2024 a 31-12-2024." + suffixOf(rememberedFormat));
    QCOMPARE(visit.folder, folderProposed);
    QVERIFY2(visit.nameShownWhole, qPrintable(visit.proposed));
    QVERIFY2(visit.cutTitles.isEmpty(), qPrintable(visit.cutTitles.join(", ")));
    // Choosing a type changes only the extension of the proposed name.
    QCOMPARE(visit.afterTypeChange, "Consumo por Objeto de Custo 01-01-2024 a 31-12-2024." + suffixOf(format));
    // The question names the path with its extension, although "saida" was typed without one, so
    // the existing file is looked for under the completed name.
    if (!oldFile.isEmpty())
        QCOMPARE(question, QStringLiteral("O arquivo %1 já existe. Deseja substituí-lo?").arg(path));
    if (oldFile == QStringLiteral("Não")) {
        // "Não" goes back to the dialog, on the name and type just chosen.
        QVERIFY(again.seen);
        QCOMPARE(again.proposed, QFileInfo(path).fileName());
        QCOMPARE(again.folder, dir.path());
        QCOMPARE(again.filters, QStringList{ExportFileTypes::nameFilter(format)});
        QCOMPARE(fileBytes(path), kOldBytes);
        QVERIFY(!status.startsWith(QStringLiteral("Arquivo gravado")));
        return;
    }
    QCOMPARE(status, QStringLiteral("Arquivo gravado: %1").arg(path));
    QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(path).fileName()});
    verifyWritten(format, path, f);
}

void TestPreviewExport::failingWriteInWindow_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("kind");
    QTest::newRow("CSV onto a link") << Format::Csv << "link";
    QTest::newRow("XLSX in a missing folder") << Format::Xlsx << "missing folder";
    QTest::newRow("PDF on a full disk") << Format::Pdf << "full disk";
    QTest::newRow("CSV on a full disk") << Format::Csv << "full disk";
}

void TestPreviewExport::failingWriteInWindow()
{
    QFETCH(Format, format);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    Mount mount;
    const Target t = prepareTarget(kind, dir.path(), format, mount);
    if (t.path.isEmpty())
        QSKIP("Não foi possível montar um sistema de arquivos pequeno (é preciso ser root).");
    Fixture f(kind == QLatin1String("full disk") ? 3000 : 50);
    // In scope during the whole preview, so that the message about the failed write ends up in its
    // list.
    CapturedMessages shown;
    SaveDialogVisit visit;
    bool stillOpen = false;
    bool commandsBack = false;
    withPreview(f.report, [&](TF_Preview &preview) {
        whenModalOtherThan(&preview, [&](QWidget *dialog) {
            // The question comes only when something is already there. exists() follows a link, so
            // a link whose target is gone needs the second test. For the missing folder no watcher
            // is armed, as it would go on waiting and answer a box of a later test.
            if (QFileInfo::exists(t.path) || QFileInfo(t.path).isSymLink())
                whenMessageBox([](QMessageBox *box) { clickButton(box, QStringLiteral("Sim")); });
            fillSaveDialog(dialog, format, t.path, visit);
        });
        startExport(preview, false);
        // Read while the window is still up, since withPreview closes it after the scenario. A
        // failed write must leave the preview open, with exporting and printing available again.
        stillOpen = preview.isVisible();
        commandsBack = part<QToolButton>(&preview, "B_Exporta")->isEnabled()
                       && part<QToolButton>(&preview, "B_Imprime")->isEnabled()
                       && !preview.statusLabel()->text().startsWith(QStringLiteral("Exportando"));
    });
    QVERIFY(visit.seen);
    QVERIFY(stillOpen);
    QVERIFY(commandsBack);
    // One failure gives one message, so the error may not be shown again on its way up.
    QCOMPARE(shown.messages.size(), 1);
    QVERIFY2(shown.messages.first().startsWith(QStringLiteral("Não foi possível gravar o arquivo %1").arg(t.path)),
             qPrintable(shown.messages.first()));
    QVERIFY2(shown.messages.first().contains(t.reason), qPrintable(shown.messages.first()));
    verifyTargetKept(t);
}

void TestPreviewExport::interruptExport_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("how");
    QTest::newRow("PDF, Interromper") << Format::Pdf << "Interromper";
    QTest::newRow("CSV, Interromper") << Format::Csv << "Interromper";
    QTest::newRow("XLSX, Interromper") << Format::Xlsx << "Interromper";
    QTest::newRow("PDF, Esc") << Format::Pdf << "Esc";
    QTest::newRow("XLSX, close box") << Format::Xlsx << "close box";
}

void TestPreviewExport::interruptExport()
{
    QFETCH(Format, format);
    QFETCH(QString, how);
    // Enough rows for the export to be still running when the window next takes its events.
    Fixture f(2000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("consumo.") + suffixOf(format));
    writeFileBytes(path, kOldBytes);
    SaveDialogVisit visit;
    QString statusWhileExporting;
    bool interruptShown = false;
    QString statusAfter;
    // Starts at the failing value, as stillOpen does, so a scenario that never ran cannot pass the
    // checks below.
    bool interruptAfter = true;
    bool stillOpen = false;
    withPreview(f.report, [&](TF_Preview &preview) {
        auto *interrupt = part<QToolButton>(&preview, "B_Interrompe");
        // Acts as soon as the window takes its events during the export.
        QTimer stopper;
        // An interval of zero fires each time the event loop comes round, so the first chance
        // during the export is used.
        stopper.setInterval(0);
        QObject::connect(&stopper, &QTimer::timeout, &preview, [&] {
            // The timer already runs while the save dialog and the question are open; until the
            // export begins it does nothing and waits for the next tick.
            if (!preview.isExporting())
                return;
            // A key goes to the active window: the user's click brings it
            // back after the dialogs (the offscreen platform does not).
            if (how == QLatin1String("Esc") && QApplication::activeWindow() != &preview) {
                preview.activateWindow();
                return;
            }
            // Stopped first so that only one interruption is sent, and the status and the button
            // are read before that interruption changes them.
            stopper.stop();
            statusWhileExporting = preview.statusLabel()->text();
            interruptShown = interrupt->isVisible();
            // All three ways must end alike. Closing the window during an export stops only the
            // export, and the preview is expected to be still open afterwards.
            if (how == QLatin1String("Interromper"))
                QTest::mouseClick(interrupt, Qt::LeftButton);
            else if (how == QLatin1String("Esc"))
                QTest::keyClick(preview.pageField(), Qt::Key_Escape);
            else
                preview.close();
        });
        whenModalOtherThan(&preview, [&](QWidget *dialog) {
            whenMessageBox([](QMessageBox *box) { clickButton(box, QStringLiteral("Sim")); });
            // Started before the dialog is filled in, because startExport returns only when the
            // export is over and no later line of the scenario could start it in time.
            stopper.start();
            fillSaveDialog(dialog, format, path, visit);
        });
        startExport(preview, false);
        statusAfter = preview.statusLabel()->text();
        interruptAfter = interrupt->isVisible();
        stillOpen = preview.isVisible();
    });
    QVERIFY(visit.seen);
    QVERIFY2(statusWhileExporting.startsWith(QStringLiteral("Exportando")), qPrintable(statusWhileExporting));
    QVERIFY(interruptShown);
    QCOMPARE(statusAfter, QString("Exportação interrompida: nenhum arquivo foi gravado"));
    QVERIFY(!interruptAfter);
    QVERIFY(stillOpen);
    // The user had agreed to replace this file, yet an interrupted export must leave its bytes as
    // they were.
    QCOMPARE(fileBytes(path), kOldBytes);
    QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(path).fileName()});
}

// Creates the application object and runs the test slots. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPreviewExport)
#include "tst_previewexport.moc"
