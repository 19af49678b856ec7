#include "engine/ReportPrinter.h"

#include "engine/CupsQueue.h"
#include "engine/PageRenderer.h"
#include "engine/PageSelection.h"
#include "engine/Paginator.h"
#include "engine/Report.h"
#include "base/MessageBoxes.h"
#include "base/ModuleError.h"
#include "base/SafeFileWriter.h"
#include "base/ScratchFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QChildEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <functional>
#include <memory>

namespace consumo {

namespace {

using DrawPage = std::function<void(const Page &)>;

// The key under which Qt's CUPS print engine keeps the queue options the
// print dialog chose (page set, job hold, banners...): name, value, name...
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

PageDocument blankOf(const Report &report)
{
    PageDocument blank;
    blank.title = report.title();
    blank.paperSize = report.layout().paperSize;
    return blank;
}

QString &lastFolder()
{
    static QString folder; // for the session: the process the module lives in
    return folder;
}

// Draws pages one after the other onto a paged device.
class PageSink {
public:
    PageSink(QPagedPaintDevice &device, int resolution) : m_device(device), m_pxPerMm(resolution / 25.4) {}
    void draw(const Page &page)
    {
        if (!m_painter.isActive()) {
            if (!m_painter.begin(&m_device))
                throw ModuleError(QStringLiteral("Não foi possível iniciar a impressão"));
        } else {
            m_device.newPage();
        }
        PageRenderer::paint(m_painter, page, m_pxPerMm);
    }
    // False when no page was drawn.
    bool finish()
    {
        if (!m_painter.isActive())
            return false;
        if (!m_painter.end())
            throw ModuleError(QStringLiteral("Não foi possível concluir a impressão"));
        return true;
    }

private:
    QPagedPaintDevice &m_device;
    QPainter m_painter;
    qreal m_pxPerMm;
};

// Generates the report and draws the selected pages in order. Last page first
// needs the pages' starts: the report is laid out up to the last page taken,
// keeping only where each taken page starts, then those are laid out again
// backwards.
void drawReport(Report &report, const PageSelection &selection, const DrawPage &draw)
{
    const auto drawRepeated = [&](const Page &page) {
        for (int i = 0; i < qMax(1, selection.repeat); ++i)
            draw(page);
    };
    Paginator paginator(report, report.beginGeneration());
    PageCheckpoint at = paginator.start();
    QList<PageCheckpoint> starts;
    for (int n = 1; n <= selection.last && !at.atEnd(); ++n) {
        if (!selection.takes(n)) {
            paginator.layOut(at);
        } else if (selection.reverse) {
            starts.append(at);
            paginator.layOut(at);
        } else {
            drawRepeated(paginator.layOut(at).page);
        }
    }
    for (auto it = starts.crbegin(); it != starts.crend(); ++it) {
        PageCheckpoint start = *it;
        drawRepeated(paginator.layOut(start).page);
    }
}

bool goesToQueue(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && CupsQueue::available();
}

// Uncollated copies are drawn here, each page again and again: a queue that
// takes copies as a wish for its hardware (cups-pdf, many PDF and network
// queues) would otherwise print one. Collated copies the print server makes.
bool copiesDrawnHere(const QPrinter &printer)
{
    return goesToQueue(printer) && printer.copyCount() > 1 && !printer.collateCopies();
}

QStringList queueOptionsOf(QPrinter &printer)
{
    return printer.printEngine()->property(kCupsOptions).toStringList();
}

// The range and order of the printer with the dialog's odd/even choice. The
// dialog words that choice for a job of the range alone (it swaps odd and
// even when the range starts on an even page); here it is the report's pages.
PageSelection selectionOf(QPrinter &printer)
{
    PageSelection selection = PageSelection::of(printer);
    if (copiesDrawnHere(printer))
        selection.repeat = printer.copyCount();
    const QStringList options = queueOptionsOf(printer);
    for (int i = 0; i + 1 < options.size(); i += 2) {
        if (options.at(i) != QLatin1String("page-set"))
            continue;
        bool odd = options.at(i + 1) == QLatin1String("odd");
        if (selection.first > 1 && selection.first % 2 == 0)
            odd = !odd;
        selection.parity = odd ? PageSelection::Parity::Odd : PageSelection::Parity::Even;
    }
    return selection;
}

CupsQueue::Options jobOptionsOf(QPrinter &printer)
{
    CupsQueue::Options options;
    const auto add = [&](const QByteArray &name, const QByteArray &value) { options.append({name, value}); };
    add("media", printer.pageLayout().pageSize().key().toUtf8());
    if (printer.copyCount() > 1 && !copiesDrawnHere(printer)) {
        add("copies", QByteArray::number(printer.copyCount()));
        add("Collate", "True");
        add("multiple-document-handling", "separate-documents-collated-copies");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    // The rest of what the dialog chose for the queue; the page set is
    // already in the pages drawn.
    const QStringList chosen = queueOptionsOf(printer);
    for (int i = 0; i + 1 < chosen.size(); i += 2) {
        if (chosen.at(i) != QLatin1String("page-set"))
            add(chosen.at(i).toUtf8(), chosen.at(i + 1).toUtf8());
    }
    return options;
}

// A CUPS queue gets the pages as one PDF job of our own, so that a job the
// server does not take is known. The PDF waits in a file with no name, that
// nobody else can open or replace.
void printToQueue(QPrinter &printer, const std::function<void(const DrawPage &)> &drawPages, QWidget *parent)
{
    std::unique_ptr<QFile> pdf;
    try {
        pdf = ScratchFile::open();
    } catch (const ModuleError &e) {
        throw ModuleError(QStringLiteral("O relatório não foi impresso: %1").arg(e.message()));
    }
    {
        QPdfWriter writer(pdf.get());
        writer.setResolution(printer.resolution());
        writer.setTitle(printer.docName());
        writer.setCreator(QStringLiteral("Consumo por Objeto de Custo"));
        writer.setPageLayout(QPageLayout(printer.pageLayout().pageSize(), QPageLayout::Portrait, QMarginsF()));
        PageSink sink(writer, printer.resolution());
        drawPages([&](const Page &page) { sink.draw(page); });
        if (!sink.finish())
            return; // the choice holds no page: there is nothing to send
    }
    if (!pdf->flush() || pdf->error() != QFileDevice::NoError)
        throw ModuleError(QStringLiteral("O relatório não foi impresso: não foi possível gravar o arquivo "
                                         "temporário da impressão em %1 (%2).")
                              .arg(QDir::tempPath(), pdf->errorString()));
    const QString queue = printer.printerName().section(QLatin1Char('/'), 0, 0); // without the instance
    const CupsQueue::Submitted submitted = CupsQueue::submit(queue, printer.docName(), jobOptionsOf(printer), *pdf);
    // Taken, but held: the user must not think it printed.
    if (submitted.queueStopped)
        MessageBoxes::show(QMessageBox::Warning, parent, QStringLiteral("Impressão"),
                           CupsQueue::stoppedQueueMessage(queue, submitted));
}

// Print to file: Qt's PDF engine would write straight to the chosen path;
// here it writes into the safe writer's file, put in place only when whole.
void printToFile(QPrinter &printer, const std::function<void(const DrawPage &)> &drawPages)
{
    SafeFileWriter out = SafeFileWriter::forPath(printer.outputFileName());
    out.open();
    bool drawn = false;
    try {
        QPdfWriter writer(&out.device());
        writer.setResolution(printer.resolution());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator().isEmpty() ? QStringLiteral("Consumo por Objeto de Custo") : printer.creator());
        writer.setPageLayout(QPageLayout(printer.pageLayout().pageSize(), QPageLayout::Portrait, QMarginsF()));
        PageSink sink(writer, printer.resolution());
        drawPages([&](const Page &page) { sink.draw(page); });
        drawn = sink.finish();
    } catch (const FileWriteError &) {
        throw;
    } catch (const ModuleError &e) {
        out.rethrowForTarget(e);
    }
    if (!drawn) {
        out.cancel(); // the choice holds no page: no file
        return;
    }
    out.commit();
}

void output(QPrinter &printer, const std::function<void(const DrawPage &)> &drawPages, QWidget *parent = nullptr)
{
    if (goesToQueue(printer)) {
        printToQueue(printer, drawPages, parent);
        return;
    }
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        printToFile(printer, drawPages);
        return;
    }
    PageSink sink(printer, printer.resolution());
    drawPages([&](const Page &page) { sink.draw(page); });
    sink.finish();
}

QString fileNameOf(const QString &title)
{
    static const QRegularExpression notInNames(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString name = title;
    name.replace(notInNames, QStringLiteral("-"));
    name = name.trimmed();
    return (name.isEmpty() || name.startsWith(QLatin1Char('.')) ? QStringLiteral("Relatório") + name : name)
           + QStringLiteral(".pdf");
}

QString paperName(const QPageSize &size)
{
    switch (size.id()) {
    case QPageSize::Letter:
        return QStringLiteral("Carta");
    case QPageSize::Legal:
        return QStringLiteral("Ofício");
    default:
        return size.name();
    }
}

// Qt's dialog fills its page setup with a queue's default paper (Letter on
// many queues) whatever the printer holds, and hands it to the printer when
// accepted, even when the user never opened it. This shows the report's own
// page there whenever the page setup opens, and tells whether the user
// accepted a page setup of their own.
class FixedPage : public QObject {
public:
    FixedPage(QPrintDialog &dialog, const QPageLayout &fixed) : QObject(&dialog), m_fixed(fixed)
    {
        dialog.installEventFilter(this);
        // Another queue gets a new page setup: what was chosen before is gone.
        if (auto *queues = dialog.findChild<QComboBox *>(QStringLiteral("printers")))
            connect(queues, &QComboBox::currentIndexChanged, this, [this] { m_chosen = false; });
    }
    bool userChose() const { return m_chosen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            auto *setup = qobject_cast<QDialog *>(static_cast<QChildEvent *>(event)->child());
            auto *sizes = setup ? setup->findChild<QComboBox *>(QStringLiteral("pageSizeCombo")) : nullptr;
            if (sizes && setup != watched) {
                show(*setup, *sizes);
                connect(setup, &QDialog::accepted, this, [this] { m_chosen = true; });
            }
        }
        return false;
    }

private:
    void show(QDialog &setup, QComboBox &sizes) const
    {
        const int index = sizes.findText(m_fixed.pageSize().name());
        if (index >= 0)
            sizes.setCurrentIndex(index);
        if (auto *portrait = setup.findChild<QRadioButton *>(QStringLiteral("portrait")); portrait && !portrait->isChecked())
            portrait->click();
    }

    QPageLayout m_fixed;
    bool m_chosen = false;
};

// Qt's print dialog, before it accepts print to file, opens the chosen name
// to see whether it can be written (appending, and creating it if missing,
// then removing the name): through a link it creates the file the link
// points to, and on a FIFO it waits forever. The name is checked first, as
// the safe writer checks it; a refused one is told here, with the dialog
// still open for another name.
class PrintDialog : public QPrintDialog {
public:
    PrintDialog(QPrinter *printer, QWidget *parent) : QPrintDialog(printer, parent)
    {
        // Qt's own check runs from the buttons, ahead of accept(): ours goes
        // in front of it.
        auto *buttons = findChild<QDialogButtonBox *>();
        m_checkedFirst = buttons && QObject::disconnect(buttons, SIGNAL(accepted()), this, SLOT(_q_checkFields()));
        if (m_checkedFirst)
            connect(buttons, &QDialogButtonBox::accepted, this, [this] {
                if (nameAccepted())
                    QMetaObject::invokeMethod(this, "_q_checkFields");
            });
    }

    void accept() override
    {
        if (m_checkedFirst || nameAccepted())
            QPrintDialog::accept();
    }

private:
    bool nameAccepted()
    {
        const auto *file = findChild<QLineEdit *>(QStringLiteral("filename"));
        if (!file || !file->isEnabled() || file->text().isEmpty())
            return true;
        try {
            SafeFileWriter::forPath(file->text()).checkTarget();
        } catch (const FileWriteError &e) {
            MessageBoxes::show(QMessageBox::Warning, this, QStringLiteral("Impressão"), e.message());
            return false;
        }
        return true;
    }

    bool m_checkedFirst = false;
};

} // namespace

void ReportPrinter::setUp(QPrinter &printer, const PageDocument &document)
{
    const QPageSize size(document.paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    printer.setPageSize(size);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true); // the page model measures from the paper's edge
    printer.setDocName(document.title.isEmpty() ? QStringLiteral("Report") : document.title);
}

QString ReportPrinter::proposedFile(const QString &title)
{
    const QString folder = lastFolder().isEmpty() ? QDir::homePath() : lastFolder();
    return QDir(folder).filePath(fileNameOf(title));
}

QString ReportPrinter::ignoredChoices(const QPageLayout &fixed, const QPageLayout &chosen)
{
    QStringList ignored;
    if (!chosen.pageSize().isEquivalentTo(fixed.pageSize()))
        ignored << QStringLiteral("papel %1").arg(paperName(chosen.pageSize()));
    if (chosen.orientation() != fixed.orientation())
        ignored << QStringLiteral("orientação paisagem");
    const QMarginsF a = chosen.margins(QPageLayout::Millimeter), b = fixed.margins(QPageLayout::Millimeter);
    if (qAbs(a.left() - b.left()) > 0.05 || qAbs(a.top() - b.top()) > 0.05 || qAbs(a.right() - b.right()) > 0.05
        || qAbs(a.bottom() - b.bottom()) > 0.05)
        ignored << QStringLiteral("margens");
    if (ignored.isEmpty())
        return {};
    const QString last = ignored.takeLast();
    const QString list = ignored.isEmpty() ? last : ignored.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
    return QStringLiteral("A página do relatório é fixa, %1 retrato, como o seu layout a define, e não muda pelo que "
                          "foi escolhido na impressão (%2): o relatório sai em %1 retrato.")
        .arg(paperName(fixed.pageSize()), list);
}

bool ReportPrinter::print(Report &report, QPrinter &printer, QWidget *parent)
{
    // Every print starts afresh, whatever the last one from this printer chose.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    printer.setPageOrder(QPrinter::FirstPageFirst);
    printer.setCopyCount(1);
    setUp(printer, blankOf(report));
    const QPageLayout fixed = printer.pageLayout();

    PrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, report.allowPrintToFile());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    const FixedPage *page = new FixedPage(dialog, fixed);
    // Print to file proposes the report's title in the last folder used.
    if (printer.outputFileName().isEmpty()) {
        if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
            file->setText(proposedFile(report.title()));
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        lastFolder() = QFileInfo(printer.outputFileName()).absolutePath();

    const QString ignored = page->userChose() ? ignoredChoices(fixed, printer.pageLayout()) : QString();
    if (!ignored.isEmpty())
        MessageBoxes::show(QMessageBox::Information, parent, QStringLiteral("Impressão"), ignored);
    printWithoutDialog(report, printer, parent);
    return true;
}

void ReportPrinter::print(const PageDocument &document, QPrinter &printer)
{
    setUp(printer, document);
    const PageSelection selection = selectionOf(printer);
    output(printer, [&](const DrawPage &draw) {
        for (const int page : selection.pages(document.pageCount()))
            draw(document.pages.at(page - 1));
    });
}

void ReportPrinter::printWithoutDialog(Report &report, QPrinter &printer, QWidget *parent)
{
    setUp(printer, blankOf(report));
    const PageSelection selection = selectionOf(printer);
    output(printer, [&](const DrawPage &draw) { drawReport(report, selection, draw); }, parent);
}

} // namespace consumo
