// The PDF writer against Qt's own PDF drawing of the same pages (PageRenderer
// on a QPdfWriter, as the printer path draws): the same text as pdftotext
// reads it, every font embedded with its text map, and the same page images,
// for the ten layouts and for single items of every kind.
#include "ModelProbe.h"

#include "engine/PageRenderer.h"
#include "pdf/PdfExporter.h"
#include "engine/Report.h"
#include "base/ModuleError.h"
#include "support/LayoutRows.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace consumo;
using consumo::test::ModelProbe;

// Lets a PageItem travel through a test data column as a QVariant. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(consumo::PageItem)

namespace {

// How far two renders of a page at 100 dpi may differ: a pixel whose gray
// differs by more than kGrayTolerance from every pixel within one pixel
// around it in the other render is stray, and no page may have one. The
// same glyphs at the same places differ only at their antialiased edges
// (by up to 65 of 255 measured here, from how each file's font outlines are
// rasterized); a missing, extra or moved mark leaves whole strokes stray.
constexpr int kGrayTolerance = 96;
constexpr int kStrayPixelsAllowed = 0;

// The pages as Qt draws them into a PDF.
void writeWithQt(const PageDocument &document, const QString &path)
{
    QPdfWriter writer(path);
    // The same 600 dots per inch is passed to paint() below as 600 / 25.4, about 23.6 dots per
    // millimetre; changing only one of them scales the pages wrongly.
    writer.setResolution(600);
    const QPageSize size(document.paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    // Declared after the writer, so it is destroyed first and ends the drawing before the writer
    // closes the file.
    QPainter painter(&writer);
    for (int i = 0; i < document.pageCount(); ++i) {
        // The writer starts on its first page, so a page is added only from the second on;
        // otherwise the file would open with a blank one.
        if (i > 0)
            writer.newPage();
        PageRenderer::paint(painter, document.pages.at(i), 600 / 25.4);
    }
}

// Returns what the program prints. A program that does not start, runs over two minutes or exits
// with an error gives a text in angle brackets instead, which the callers' checks then reject.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdffonts' table, one line per font: name, then emb, sub and uni.
QStringList fontLines(const QString &pdf)
{
    QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split('\n', Qt::SkipEmptyParts);
    // The second line of the table is its dashed rule. Without it there is no table, and the text
    // returned fails the font check instead of passing as a file without fonts.
    if (lines.size() < 2 || !lines.at(1).startsWith(QLatin1String("---")))
        return {QStringLiteral("<no font table>")};
    QStringList fonts;
    for (const QString &line : lines.mid(2)) {
        // Counted from the end because the font type may contain spaces. The last two fields are
        // the object number and generation, so uni is third from the end, sub fourth and emb
        // fifth.
        const QStringList f = line.simplified().split(' ');
        fonts << QStringLiteral("%1 emb %2 uni %3").arg(f.first(), f.value(f.size() - 5), f.value(f.size() - 3));
    }
    return fonts;
}

// Gray renders of every page at 100 dpi.
QList<QImage> render(const QString &pdf, const QString &prefix)
{
    // The output of the run is not looked at: if it fails there are no image files, and
    // comparePages() rejects an empty list.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"), pdf, prefix});
    const QFileInfo info(prefix);
    QList<QImage> pages;
    // pdftoppm pads page numbers with zeros to equal width, so sorting by name gives page order.
    const QStringList files =
        QDir(info.path()).entryList({info.fileName() + QStringLiteral("-*.pgm")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        pages << QImage(info.path() + '/' + file).convertToFormat(QImage::Format_Grayscale8);
    return pages;
}

// Pixels of a that differ from every pixel of b within one pixel around.
int strayPixels(const QImage &a, const QImage &b)
{
    // Images of different size cannot be matched pixel by pixel, so the whole area counts as
    // stray.
    if (a.size() != b.size())
        return a.width() * a.height();
    int stray = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int v = a.constScanLine(y)[x];
            bool near = false;
            // Looks at up to nine pixels and stops at the first close one. A gray of 200 is
            // matched by a neighbour of 110 (90 apart) but not by one of 100 (100 apart).
            // Neighbours beyond the edge are skipped.
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= b.height())
                    continue;
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int xx = x + dx;
                    near = xx >= 0 && xx < b.width() && std::abs(b.constScanLine(yy)[xx] - v) <= kGrayTolerance;
                }
            }
            stray += !near;
        }
    }
    return stray;
}

// The page images differ nowhere, both ways; on failure the first page that does.
QString comparePages(const QString &ours, const QString &qts, const QString &prefix)
{
    const QList<QImage> a = render(ours, prefix + QStringLiteral("-ours"));
    const QList<QImage> b = render(qts, prefix + QStringLiteral("-qt"));
    // Two empty lists have equal size too, so emptiness is tested as well; otherwise a failed
    // render of both files would pass as equal.
    if (a.size() != b.size() || a.isEmpty())
        return QStringLiteral("%1 pages against %2").arg(a.size()).arg(b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        // One direction is not enough: where only b has a thin stroke, each white pixel of a still
        // finds white beside the stroke. Seen from b, the stroke finds nothing dark in a and is
        // stray.
        const int stray = qMax(strayPixels(a.at(i), b.at(i)), strayPixels(b.at(i), a.at(i)));
        if (stray > kStrayPixelsAllowed)
            return QStringLiteral("page %1: %2 pixels differ").arg(i + 1).arg(stray);
    }
    return QString();
}

} // namespace

class TestPdfOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void layoutsAsQtDrawsThem_data();
    void layoutsAsQtDrawsThem();
    void itemsAsQtDrawsThem_data();
    void itemsAsQtDrawsThem();
    void deviceGetsTheFileBytes();
    void failedWritesThrow();

private:
    void compareWithQt(const PageDocument &document, const QString &name);
    // Shared by all tests of the class, so each has to use file names of its own.
    QTemporaryDir m_dir;
};

// Writes the document both ways and compares text, then fonts, then page images. The name becomes
// part of several file names, so it should hold no path separators.
void TestPdfOutput::compareWithQt(const PageDocument &document, const QString &name)
{
    const QString ours = m_dir.filePath(name + QStringLiteral(".pdf"));
    const QString qts = m_dir.filePath(name + QStringLiteral("-qt.pdf"));
    PdfExporter::write(document, ours);
    writeWithQt(document, qts);

    const QString text = ModelProbe::pdfText(ours);
    QCOMPARE(text, ModelProbe::pdfText(qts));

    const QStringList fonts = fontLines(ours);
    // At least one font is demanded, so a document passed in here has to contain some text.
    QVERIFY(!fonts.isEmpty());
    for (const QString &font : fonts)
        QVERIFY2(font.endsWith(QLatin1String("emb yes uni yes")), qPrintable(font));

    const QString pages = comparePages(ours, qts, m_dir.filePath(name));
    QVERIFY2(pages.isEmpty(), qPrintable(pages));
}

void TestPdfOutput::layoutsAsQtDrawsThem_data()
{
    QTest::addColumn<QString>("layout");
    for (const QString &name : consumo::test::layoutNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestPdfOutput::layoutsAsQtDrawsThem()
{
    QFETCH(QString, layout);
    const MemoryRowSource rows = consumo::test::layoutRows(layout, 1000);
    Report report = Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(layout));
    report.setRowSource(&rows);
    const PageDocument document = report.generate();
    // Enough pages to cover page breaks, and not just a single sheet.
    QVERIFY(document.pageCount() > 5);
    compareWithQt(document, layout);
}

void TestPdfOutput::itemsAsQtDrawsThem_data()
{
    QTest::addColumn<PageItem>("item");
    // Makes a single-line item in a box 5 mm high. The width matters for the rows that are meant
    // to overflow: they pass 25 and 12 instead of the usual 60.
    auto text = [](const QString &shown, qreal pointSize, Qt::Alignment alignment = Qt::AlignLeft,
                   qreal width = 60) {
        PageItem item;
        item.rect = QRectF(20, 30, width, 5);
        item.text = shown;
        item.font = QFont(QStringLiteral("Arial"));
        item.font.setPointSizeF(pointSize);
        item.alignment = alignment;
        return item;
    };
    QTest::newRow("plain") << text("MATERIAL DE CONSUMO 123", 8);
    QTest::newRow("accents and dashes") << text("REQUISIÇÃO – DEVOLUÇÃO ÀÉÎÕÜ ç ª º § “aspas”", 8);
    QTest::newRow("kerned pairs") << text("AVATAR Tolo WAVE Yo LT", 12);
    QTest::newRow("right aligned") << text("1.234.567,89", 8, Qt::AlignRight);
    QTest::newRow("centred") << text("Página 3 de 17", 8, Qt::AlignHCenter);
    QTest::newRow("shrunk to a floor size") << text("DESCRICAO LONGA DE UM MATERIAL DE CONSUMO", 5.5);
    QTest::newRow("large") << text("Consumo por Objeto de Custo", 16, Qt::AlignLeft, 150);
    QTest::newRow("cut where it overflows") << text("UM TEXTO MUITO MAIS LONGO QUE A SUA COLUNA", 9, Qt::AlignLeft, 25);
    QTest::newRow("overflow to the left") << text("-12.345.678,90", 9, Qt::AlignRight, 12);
    PageItem bold = text("TOTAL DA FAMÍLIA", 9);
    bold.font.setBold(true);
    QTest::newRow("bold") << bold;
    PageItem italic = text("observação em itálico", 9);
    italic.font.setItalic(true);
    QTest::newRow("italic") << italic;
    PageItem shaded = text("FAMÍLIA 10", 8);
    shaded.background = QColor(200, 200, 200);
    QTest::newRow("background") << shaded;
    PageItem wrapped = text("Um texto longo que quebra em várias linhas dentro da sua caixa, palavra por palavra, "
                            "sem cortar nenhuma.", 8, Qt::AlignLeft, 40);
    // High enough for several lines of the 40 mm wide box, so that wrapping and not cutting is
    // what is compared.
    wrapped.rect.setHeight(30);
    wrapped.wordWrap = true;
    QTest::newRow("wrapped") << wrapped;
    QTest::newRow("character from another font") << text("OK ✓ ≠ ∑", 10);
    PageItem rule;
    rule.kind = PageItem::Kind::Rule;
    rule.rect = QRectF(10, 40, 190, 0);
    rule.lineWidth = 1.5;
    QTest::newRow("rule") << rule;
    PageItem picture;
    picture.kind = PageItem::Kind::Image;
    // A box of 30 by 15 for an image of 60 by 30 pixels keeps the 2 to 1 proportion.
    picture.rect = QRectF(10, 10, 30, 15);
    picture.image = QImage(60, 30, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
    picture.image.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has let go of the image before the
        // item is copied into the test table.
        QPainter p(&picture.image);
        p.fillRect(5, 5, 50, 20, QColor(30, 60, 160));
        p.fillRect(20, 10, 20, 10, Qt::black);
    }
    QTest::newRow("image") << picture;
}

void TestPdfOutput::itemsAsQtDrawsThem()
{
    QFETCH(PageItem, item);
    PageDocument document;
    document.title = QStringLiteral("Itens");
    Page page;
    page.number = 1;
    // A line of text on every page. The rule and image rows have none of their own, and
    // compareWithQt() needs a font to check.
    PageItem anchor;
    anchor.rect = QRectF(10, 200, 50, 5);
    anchor.text = QStringLiteral("Rodapé");
    anchor.font = QFont(QStringLiteral("Arial"), 8);
    page.items << item << anchor;
    document.pages << page;
    // The row's tag names the files with its spaces replaced, as in item-right-aligned, so the
    // rows do not overwrite each other.
    compareWithQt(document, QStringLiteral("item-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
}

// The same report written to a path, to a device and from a whole document has to give identical
// bytes. Anything in the file that varied from one write to the next would fail here.
void TestPdfOutput::deviceGetsTheFileBytes()
{
    const MemoryRowSource rows = consumo::test::layoutRows(QStringLiteral("ppReport_FOM"), 120);
    Report report = Report::fromFile(QStringLiteral(":/layouts/ppReport_FOM.json"));
    report.setRowSource(&rows);
    const QString path = m_dir.filePath(QStringLiteral("caminho.pdf"));
    PdfExporter::write(report, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QBuffer streamed;
    QVERIFY(streamed.open(QIODevice::WriteOnly));
    PdfExporter::write(report, streamed);
    QCOMPARE(streamed.data(), file.readAll());
    QBuffer whole;
    QVERIFY(whole.open(QIODevice::WriteOnly));
    PdfExporter::write(report.generate(), whole);
    QCOMPARE(whole.data(), streamed.data());
}

void TestPdfOutput::failedWritesThrow()
{
    PageDocument document;
    document.pages << Page{1, {}};
    // Never opened, so the writer must refuse it; the read-only buffer below is open but takes no
    // bytes.
    QBuffer closed;
    QVERIFY_THROWS_EXCEPTION(ModuleError, PdfExporter::write(document, closed));
    QBuffer readOnly;
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    QVERIFY_THROWS_EXCEPTION(ModuleError, PdfExporter::write(document, readOnly));
    // A device that refuses the bytes: the error names the file.
    QFile full(QStringLiteral("/dev/full"));
    // On Linux each write to this device fails for lack of space. Without a buffer the error shows
    // at the write itself and not at a later flush.
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    try {
        PdfExporter::write(document, full);
        // Reached only if no error was thrown; without it a silent failure would pass.
        QFAIL("no error on a full device");
    } catch (const ModuleError &e) {
        QVERIFY2(e.message().contains(QLatin1String("/dev/full")), qPrintable(e.message()));
    }
    // The path entry leaves nothing behind when it fails.
    const QString missing = m_dir.filePath(QStringLiteral("nao/existe/x.pdf"));
    QVERIFY_THROWS_EXCEPTION(ModuleError, PdfExporter::write(document, missing));
    QVERIFY(!QFile::exists(missing));
}

// As a class with Q_OBJECT in a source file needs it, the moc output is included after this line.
QTEST_MAIN(TestPdfOutput)
#include "tst_pdfoutput.moc"
