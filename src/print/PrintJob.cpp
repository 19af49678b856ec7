#include "print/PrintJob.h"

#include "engine/PageRenderer.h"
#include "engine/Paginator.h"
#include "engine/Report.h"
#include "print/CupsQueue.h"
#include "print/PageSelection.h"
#include "base/ModuleError.h"
#include "base/SafeFileWriter.h"
#include "base/ScratchFile.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <functional>
#include <memory>

namespace consumo {

namespace {

using DrawPage = std::function<void(const Page &)>;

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

// The range and order of the printer with the dialog's odd/even choice. The
// dialog words that choice for a job of the range alone (it swaps odd and
// even when the range starts on an even page); here it is the report's pages.
PageSelection selectionOf(QPrinter &printer, const QStringList &queueOptions)
{
    PageSelection selection = PageSelection::of(printer);
    if (copiesDrawnHere(printer))
        selection.repeat = printer.copyCount();
    for (int i = 0; i + 1 < queueOptions.size(); i += 2) {
        if (queueOptions.at(i) != QLatin1String("page-set"))
            continue;
        bool odd = queueOptions.at(i + 1) == QLatin1String("odd");
        if (selection.first > 1 && selection.first % 2 == 0)
            odd = !odd;
        selection.parity = odd ? PageSelection::Parity::Odd : PageSelection::Parity::Even;
    }
    return selection;
}

CupsQueue::Options jobOptionsOf(QPrinter &printer, const QStringList &queueOptions)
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
    for (int i = 0; i + 1 < queueOptions.size(); i += 2) {
        if (queueOptions.at(i) != QLatin1String("page-set"))
            add(queueOptions.at(i).toUtf8(), queueOptions.at(i + 1).toUtf8());
    }
    return options;
}

// A CUPS queue gets the pages as one PDF job of our own, so that a job the
// server does not take is known. The PDF waits in a file with no name, that
// nobody else can open or replace.
QString printToQueue(QPrinter &printer, const QStringList &queueOptions,
                     const std::function<void(const DrawPage &)> &drawPages)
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
            return {}; // the choice holds no page: there is nothing to send
    }
    if (!pdf->flush() || pdf->error() != QFileDevice::NoError)
        throw ModuleError(QStringLiteral("O relatório não foi impresso: não foi possível gravar o arquivo "
                                         "temporário da impressão em %1 (%2).")
                              .arg(QDir::tempPath(), pdf->errorString()));
    const QString queue = printer.printerName().section(QLatin1Char('/'), 0, 0); // without the instance
    const CupsQueue::Submitted submitted =
        CupsQueue::submit(queue, printer.docName(), jobOptionsOf(printer, queueOptions), *pdf);
    // Taken, but held: the user must not think it printed.
    return submitted.queueStopped ? CupsQueue::stoppedQueueMessage(queue, submitted) : QString();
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

QString output(QPrinter &printer, const QStringList &queueOptions, const std::function<void(const DrawPage &)> &drawPages)
{
    if (goesToQueue(printer))
        return printToQueue(printer, queueOptions, drawPages);
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        printToFile(printer, drawPages);
        return {};
    }
    PageSink sink(printer, printer.resolution());
    drawPages([&](const Page &page) { sink.draw(page); });
    sink.finish();
    return {};
}

} // namespace

PageDocument PrintJob::blankOf(const Report &report)
{
    PageDocument blank;
    blank.title = report.title();
    blank.paperSize = report.layout().paperSize;
    return blank;
}

void PrintJob::setUp(QPrinter &printer, const PageDocument &document)
{
    const QPageSize size(document.paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    printer.setPageSize(size);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true); // the page model measures from the paper's edge
    printer.setDocName(document.title.isEmpty() ? QStringLiteral("Report") : document.title);
}

QString PrintJob::print(const PageDocument &document, QPrinter &printer, const QStringList &queueOptions)
{
    setUp(printer, document);
    const PageSelection selection = selectionOf(printer, queueOptions);
    return output(printer, queueOptions, [&](const DrawPage &draw) {
        for (const int page : selection.pages(document.pageCount()))
            draw(document.pages.at(page - 1));
    });
}

QString PrintJob::print(Report &report, QPrinter &printer, const QStringList &queueOptions)
{
    setUp(printer, blankOf(report));
    const PageSelection selection = selectionOf(printer, queueOptions);
    return output(printer, queueOptions, [&](const DrawPage &draw) { drawReport(report, selection, draw); });
}

} // namespace consumo
