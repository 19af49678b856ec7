// Names in every script a material or cost object may carry, written by the
// PDF writer: no crash, a file qpdf finds sound, ink where the text is, and
// the text back from pdftotext as the database holds it. Run once with every
// font installed and once with only the fonts the package depends on
// (FONTCONFIG_FILE set by the test's registration).
#include "engine/MemoryRowSource.h"
#include "engine/PageRenderer.h"
#include "pdf/PdfExporter.h"
#include "engine/Report.h"
#include "engine/TextMeasurer.h"
#include "reports/ReportFileExport.h"
#include "support/TestFiles.h"

#include <QDate>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace consumo;

namespace {

QString hundredThousand()
{
    const QString word = QStringLiteral("PARAFUSO SEXTAVADO ");
    QString out;
    while (out.size() < 100000)
        out += word;
    out.truncate(100000);
    return out;
}

struct Case {
    const char *name;
    QString text;
};

QList<Case> cases()
{
    return {
        {"latin with accents", QStringLiteral("Requisição AÇÃO ÉÊÍÓÔÕÚÜ ñ ø ß Œ")},
        {"greek", QStringLiteral("Ελληνικά υλικά")},
        {"cyrillic", QStringLiteral("Кириллица Болт")},
        {"hebrew", QStringLiteral("בורג פלדה")},
        {"arabic", QStringLiteral("مسمار فولاذي")},
        {"devanagari", QStringLiteral("Parafuso न क्षत्रिय हिन्दी")},
        {"bengali", QStringLiteral("বাংলা")},
        {"gujarati", QStringLiteral("ગુજરાતી")},
        {"tamil", QStringLiteral("தமிழ்")},
        {"khmer", QStringLiteral("ខ្មែរ")},
        {"sinhala", QStringLiteral("සිංහල")},
        {"syriac", QStringLiteral("ܣܘܪܝܝܐ")},
        {"thaana", QStringLiteral("ދިވެހި")},
        {"gurmukhi", QStringLiteral("ਪੰਜਾਬੀ")},
        {"telugu", QStringLiteral("తెలుగు")},
        {"kannada", QStringLiteral("ಕನ್ನಡ")},
        {"malayalam", QStringLiteral("മലയാളം")},
        {"oriya", QStringLiteral("ଓଡ଼ିଆ")},
        {"thai", QStringLiteral("สวัสดี")},
        {"cjk", QStringLiteral("漢字テスト")},
        {"full-width", QStringLiteral("ＡＢＣ１２３")},
        {"emoji", QStringLiteral("OK 👍🏽 👨‍👩‍👧‍👦 🏳️‍🌈")},
        {"outside the BMP", QStringLiteral("𝐀𝐁𝐂 𝔸")},
        {"combining marks", QStringLiteral("e\u0301 a\u0300\u0323 Z\u0335o")},
        {"right-to-left overrides", QStringLiteral("\u202Eabc\u202C def \u2067שלום\u2069")},
        {"zero-width characters", QStringLiteral("a\u200Bb\u200Cc\u200Dd\u2060e")},
        {"C0 controls", QStringLiteral("A\u0001B\u0007C\u001FD")},
        {"100 000 characters", hundredThousand()},
    };
}

// What a reader can fairly give back: the text in NFC without the
// characters that only steer the layout (bidi controls, joiners) and with
// runs of spaces as one. Right-to-left words come back in either order;
// letters forced right to left by an override come back as they show.
QString normalised(const QString &text)
{
    QString visual = text.normalized(QString::NormalizationForm_C);
    for (qsizetype at = visual.indexOf(QChar(0x202E)); at >= 0; at = visual.indexOf(QChar(0x202E), at + 1)) {
        qsizetype end = visual.indexOf(QChar(0x202C), at);
        if (end < 0)
            end = visual.size();
        std::reverse(visual.begin() + at + 1, visual.begin() + end);
    }
    QString out;
    for (QChar c : visual) {
        switch (c.unicode()) {
        case 0x200B: case 0x200C: case 0x200D: case 0x2060: case 0xFEFF:
        case 0x200E: case 0x200F: case 0x202A: case 0x202B: case 0x202C: case 0x202D: case 0x202E:
        case 0x2066: case 0x2067: case 0x2068: case 0x2069:
            continue;
        default:
            out += c.isSpace() ? QChar(u' ') : c;
        }
    }
    return out.simplified();
}

bool rightToLeft(const QString &word)
{
    for (QChar c : word) {
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return true;
    }
    return false;
}

// Whether every word of `expected` is in `found`, in order; a right-to-left
// word may also come back reversed.
QString missingWords(const QString &expected, const QString &found)
{
    qsizetype from = 0;
    for (const QString &word : expected.split(u' ', Qt::SkipEmptyParts)) {
        qsizetype at = found.indexOf(word, from);
        if (at < 0 && rightToLeft(word)) {
            QString reversed;
            for (qsizetype i = word.size() - 1; i >= 0; --i)
                reversed += word.at(i);
            at = found.indexOf(reversed, from);
        }
        qsizetype length = word.size();
        if (at < 0 && rightToLeft(word)) {
            // pdftotext turns the characters of one right-to-left glyph (a
            // lam-alef ligature, a letter with its vowel mark) around when it
            // orders the line: the same letters, in another order, are fair.
            QString letters = word;
            std::sort(letters.begin(), letters.end());
            static const QRegularExpression token(QStringLiteral("\\S+"));
            for (auto it = token.globalMatch(found, from); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                QString candidate = m.captured();
                std::sort(candidate.begin(), candidate.end());
                if (candidate == letters) {
                    at = m.capturedStart();
                    length = m.capturedLength();
                    break;
                }
            }
        }
        if (at < 0)
            return word;
        from = at + length;
    }
    return {};
}

PageItem textItem(const QString &text, qreal top, bool wrapped)
{
    PageItem item;
    item.rect = QRectF(15, top, 180, wrapped ? 40 : 5);
    item.font = QFont(QStringLiteral("Arial"));
    item.font.setPointSizeF(8);
    item.alignment = Qt::AlignLeft;
    item.wordWrap = wrapped;
    // As the layouts place a name that does not fit: shrunk, then cut.
    if (!wrapped) {
        const TextMeasurer::Line line = TextMeasurer::fitLine(item.font, text, item.rect.width(), 5.0);
        item.font = line.font;
        item.text = line.text;
    } else {
        item.text = text;
    }
    return item;
}

// Every text the file maps its glyphs to (the fonts' ToUnicode entries and
// the spans' ActualText) as UTF-16BE: a description of the first one that
// is not whole (a lone surrogate half), empty when all are.
QString brokenText(const QString &pdf, const QString &expanded)
{
    test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf,
                                           expanded});
    const QString file = QString::fromLatin1(test::fileBytes(expanded));
    static const QRegularExpression entry(QStringLiteral("<[0-9A-Fa-f]{4}><([0-9A-Fa-f]+)>|ActualText<([0-9A-Fa-f]*)>"));
    int texts = 0;
    for (auto it = entry.globalMatch(file); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString hex = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (hex.size() % 4)
            return QStringLiteral("odd length: ") + m.captured();
        QString text;
        for (qsizetype i = 0; i < hex.size(); i += 4)
            text += QChar(char16_t(hex.mid(i, 4).toUShort(nullptr, 16)));
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (text.at(i).isSurrogate())
                return QStringLiteral("lone surrogate: ") + m.captured();
        }
        ++texts;
    }
    return texts > 0 ? QString() : QStringLiteral("no text map");
}

// Share of dark pixels in a box of a page rendered at 100 dpi.
int inkIn(const QString &pdf, const QString &prefix, const QRectF &mm)
{
    test::runTool(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                   pdf, prefix});
    const QImage page(prefix + QStringLiteral(".pgm"));
    if (page.isNull())
        return -1;
    const qreal px = 100 / 25.4;
    int dark = 0;
    const QRect box(qFloor(mm.left() * px), qFloor(mm.top() * px), qCeil(mm.width() * px), qCeil(mm.height() * px));
    for (int y = box.top(); y <= box.bottom() && y < page.height(); ++y) {
        for (int x = box.left(); x <= box.right() && x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    }
    return dark;
}

} // namespace

class TestPdfText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyScript_data();
    void everyScript();
    void wholeTableInOneFile();
    void fallbackFacesAreFontsOfTheirOwn();
    void qtDrawsTheTableToo();
    void previewExportWritesEveryName();
    void longNameCutBeforeMeasuring();

private:
    bool m_packageFontsOnly = false;
    QTemporaryDir m_dir;
};

void TestPdfText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_packageFontsOnly = qEnvironmentVariableIsSet("FONTCONFIG_FILE");
    const QStringList families = QFontDatabase::families();
    if (m_packageFontsOnly) {
        // The run must see only the package's fonts, or it proves nothing.
        for (const QString &family : families)
            QVERIFY2(QFontInfo(QFont(family)).family().startsWith(QLatin1String("Liberation")), qPrintable(family));
    } else {
        for (const char *needed : {"Noto Sans Devanagari", "Noto Sans CJK JP", "Noto Color Emoji", "Noto Sans Thaana"})
            QVERIFY2(families.contains(QLatin1String(needed)),
                     qPrintable(QStringLiteral("%1 missing: run scripts/setup-packages.sh").arg(QLatin1String(needed))));
    }
}

void TestPdfText::everyScript_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrapped");
    for (const Case &c : cases()) {
        QTest::addRow("%s", c.name) << c.text << false;
        if (c.text.size() < 1000)
            QTest::addRow("%s, wrapped", c.name) << c.text << true;
    }
}

void TestPdfText::everyScript()
{
    QFETCH(QString, text);
    QFETCH(bool, wrapped);
    const PageItem item = textItem(text, 30, wrapped);
    PageDocument document;
    document.title = QStringLiteral("Nomes");
    document.pages << Page{1, {item}};
    const QString name = QStringLiteral("case-%1").arg(QTest::currentDataTag()).replace(u' ', u'-');
    const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
    PdfExporter::write(document, pdf);

    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    QVERIFY(qpdf.waitForFinished(60000));
    QVERIFY2(qpdf.exitCode() == 0, qpdf.readAll().constData());

    QVERIFY2(inkIn(pdf, m_dir.filePath(name), item.rect) > 0, "nothing drawn");
    const QString broken = brokenText(pdf, m_dir.filePath(name + QStringLiteral("-qdf.pdf")));
    QVERIFY2(broken.isEmpty(), qPrintable(broken));

    const QString shown = item.text.endsWith(QChar(0x2026)) ? item.text.chopped(1) : item.text;
    const QString found = normalised(test::pdfText(pdf));
    const QString missing = missingWords(normalised(shown), found);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("'%1' not in '%2'").arg(missing, found.left(400))));
}

void TestPdfText::wholeTableInOneFile()
{
    // Every case on one page: glyphs shared between texts (the box of a
    // missing character above all) still copy as their own characters.
    Page page{1, {}};
    QStringList texts;
    qreal top = 10;
    for (const Case &c : cases()) {
        const PageItem item = textItem(c.text, top, false);
        page.items << item;
        texts << (item.text.endsWith(QChar(0x2026)) ? item.text.chopped(1) : item.text);
        top += 8;
    }
    PageDocument document;
    document.pages << page;
    const QString pdf = m_dir.filePath(QStringLiteral("table.pdf"));
    PdfExporter::write(document, pdf);
    test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    const QString found = normalised(test::pdfText(pdf));
    for (const QString &text : texts) {
        const QString missing = missingWords(normalised(text), found);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("'%1' of '%2'").arg(missing, text.left(60))));
    }
}

void TestPdfText::fallbackFacesAreFontsOfTheirOwn()
{
    PageDocument document;
    document.pages << Page{1, {textItem(QStringLiteral("Parafuso न हिन्दी"), 30, false)}};
    const QString pdf = m_dir.filePath(QStringLiteral("fallback.pdf"));
    PdfExporter::write(document, pdf);
    const QString fonts = QString::fromUtf8(test::runTool(QStringLiteral("pdffonts"), {pdf}));
    QStringList embedded;
    for (const QString &line : fonts.split(u'\n').mid(2)) {
        const QStringList f = line.simplified().split(u' ');
        if (f.size() < 6)
            continue;
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral("yes\\s+yes\\s+yes"))), qPrintable(line));
        embedded << f.first();
    }
    QVERIFY2(embedded.size() == (m_packageFontsOnly ? 1 : 2), qPrintable(fonts));
    if (!m_packageFontsOnly)
        QVERIFY2(embedded.filter(QStringLiteral("NotoSansDevanagari")).size() == 1, qPrintable(fonts));
}

void TestPdfText::qtDrawsTheTableToo()
{
    // The printer path draws through Qt's own PDF engine: it must not fall
    // over the same texts.
    const QString pdf = m_dir.filePath(QStringLiteral("qt.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        QPainter painter(&writer);
        Page page{1, {}};
        qreal top = 10;
        for (const Case &c : cases()) {
            page.items << textItem(c.text, top, false);
            top += 8;
        }
        PageRenderer::paint(painter, page, 600 / 25.4);
    }
    test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
}

void TestPdfText::previewExportWritesEveryName()
{
    // The preview's "Exportar" goes through the same writer, over a report's
    // pages: every material named by a case of the table.
    MemoryRowSource rows({"DESC_FAMILIA", "DESC_OBJETO_CUSTO", "CODIGO_MATERIAL", "DESC_MATERIAL", "UND_MATERIAL",
                          "QUANTIDADE", "VALOR", "VALOR_UNITARIO_MEDIO", "P_DATA_INICIAL", "P_DATA_FINAL"});
    const QList<Case> all = cases();
    for (qsizetype i = 0; i < all.size(); ++i)
        rows.addRow({QStringLiteral("1 - FAMILIA 1"), QStringLiteral("7 - OBJETO 7"), double(1000 + i), all.at(i).text,
                     QStringLiteral("UN"), 2.0, 10.0, 5.0, QDate(2026, 3, 1), QDate(2026, 3, 31)});
    Report report = Report::fromFile(QStringLiteral(":/layouts/ppReport_FOM.json"));
    report.setRowSource(&rows);
    const QString pdf = m_dir.filePath(QStringLiteral("exportar.pdf"));
    ReportFileExport(report).write(PreviewExport::Format::Pdf, pdf, {});
    test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    const QString found = normalised(test::pdfText(pdf));
    // Each name as wide as its column lets it be: its first word at least.
    for (const Case &c : all) {
        QString first = normalised(c.text).section(u' ', 0, 0);
        if (!rightToLeft(first))
            first.truncate(8);
        const QString missing = missingWords(first, found);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("'%1' of %2").arg(missing, QLatin1String(c.name))));
    }
}

void TestPdfText::longNameCutBeforeMeasuring()
{
    // The cut keeps what the box shows: the same line as measuring the whole.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    const QString longName = hundredThousand();
    const TextMeasurer::Line line = TextMeasurer::fitLine(font, longName, 60, 5.0);
    QCOMPARE(line.font.pointSizeF(), 5.0);
    QVERIFY(line.text.endsWith(QChar(0x2026)));
    QVERIFY(longName.startsWith(line.text.chopped(1)));
    // Qt's own elision, as before the cut, allows itself a hair over.
    QVERIFY2(TextMeasurer::width(line.font, line.text) <= 60.1,
             qPrintable(QStringLiteral("%1 mm: %2").arg(TextMeasurer::width(line.font, line.text)).arg(line.text)));
    // One more character would not fit.
    const QString longer = longName.left(line.text.size());
    QVERIFY(TextMeasurer::width(line.font, longer + QChar(0x2026)) > 60);
}

QTEST_MAIN(TestPdfText)
#include "tst_pdftext.moc"
