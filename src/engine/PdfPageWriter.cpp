/*
 * Writes page models straight as PDF objects, without QPainter. Each page's items become drawing
 * operators gathered in m_content, which goes to the file as one stream when the page ends, while
 * fonts and images are shared between pages under names in a common resources object. Plain
 * one-line text takes a short path through a cache of shaped strings; wrapped text, or text the
 * face cannot show by itself, is laid out by QTextLayout. Call addPage for each page in order,
 * then finish once, because the fonts, the resources and the page tree are written there.
 */
#include "engine/PdfPageWriter.h"

#include "engine/Page.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPageSize>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace consumo {

namespace {
// Pages are drawn in the units PageRenderer uses for a PDF: 600 pixels an
// inch, from the top-left corner, so every position comes out as it would
// through QPainter.
constexpr qreal kResolution = 600;
constexpr qreal kMmPerInch = 25.4;
constexpr qreal kPointsPerInch = 72.0;
// About 23.62 pixels per millimetre, so a width of 210 mm becomes about 4961 pixels.
constexpr qreal kPxPerMm = kResolution / kMmPerInch;

const char kHex[] = "0123456789ABCDEF";

// PDF operators follow their operands: the three components, each from 0 to 1, come first and `op`
// last.
void appendColor(QByteArray &out, const QColor &color, const char *op)
{
    PdfFile::appendNumber(out, color.redF());
    out += ' ';
    PdfFile::appendNumber(out, color.greenF());
    out += ' ';
    PdfFile::appendNumber(out, color.blueF());
    out += ' ';
    out += op;
    out += '\n';
}

// Adds the rectangle to the current path without painting it. The caller must follow with an
// operator that uses the path: text() clips with it, fill() fills it.
void appendRect(QByteArray &out, const QRectF &r)
{
    PdfFile::appendNumber(out, r.left());
    out += ' ';
    PdfFile::appendNumber(out, r.top());
    out += ' ';
    PdfFile::appendNumber(out, r.width());
    out += ' ';
    PdfFile::appendNumber(out, r.height());
    out += " re";
}

// A scratch device with the PDF's resolution, so that text laid out by Qt
// takes its point sizes as the PDF does.
class DeviceAt600 {
public:
    DeviceAt600() : m_image(1, 1, QImage::Format_Mono)
    {
        // Qt wants dots per metre: 600 / 0.0254 rounds to 23622.
        m_image.setDotsPerMeterX(qRound(kResolution / 0.0254));
        m_image.setDotsPerMeterY(qRound(kResolution / 0.0254));
    }
    QPaintDevice *device() { return &m_image; }

private:
    QImage m_image;
};
} // namespace

// A string's glyphs with their x offsets in device pixels from the start of the text. When fits is
// false the other fields may be half filled (glyphs without positions, say) and must not be drawn.
struct PdfPageWriter::Shaped {
    QList<quint32> glyphs;
    QList<qreal> positions;
    qreal width = 0;
    bool fits = false; // every glyph found in the face
};

struct PdfPageWriter::Face {
    QFont font;
    QRawFont raw;      // at the item's size in device pixels
    // Not owned: it points into m_fonts, and faces that differ in size alone share it. Null when
    // raw is not valid, so check raw first.
    PdfFont *pdf = nullptr;
    qreal ascent = 0;
    // Report texts repeat (captions, units, names, codes): shaped once each.
    QHash<QString, Shaped> shaped;
};

PdfPageWriter::PdfPageWriter(QIODevice &device, const QString &name, const QString &title, const QSizeF &paperSize)
    : m_file(device, name), m_title(title)
{
    const QPageSize size(paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // sizePoints() gives whole points: 210 x 297 mm matches A4 and becomes 595 x 842.
    m_pointSize = QSizeF(size.sizePoints());
    // Both numbers are reserved now because each page refers to these objects, though their
    // contents are not known until finish().
    m_pagesObject = m_file.reserve();
    m_resourcesObject = m_file.reserve();
    m_content.reserve(256 * 1024);
}

PdfPageWriter::~PdfPageWriter() = default;

QRectF PdfPageWriter::toDevice(const QRectF &mm) const
{
    return QRectF(mm.left() * kPxPerMm, mm.top() * kPxPerMm, mm.width() * kPxPerMm, mm.height() * kPxPerMm);
}

void PdfPageWriter::addPage(const Page &page)
{
    m_content.clear();
    // A new content stream starts with a fresh graphics state, so what was remembered of the last
    // page no longer holds. The -1 values match no real size or width, which forces the first one
    // to be written out.
    m_inText = false;
    m_textFont = nullptr;
    m_textSize = -1;
    m_lineWidth = -1;
    // Device pixels from the top-left corner, black ink.
    m_content += "0.12 0 0 -0.12 0 ";
    // The scale is 72 / 600 = 0.12 and the negative one turns y downwards. On a page 842 points
    // high, pixel y = 0 lands at 842, the top edge, and y = 600 at 842 - 72 = 770, one inch below
    // it.
    PdfFile::appendNumber(m_content, m_pointSize.height());
    m_content += " cm\n0 g 0 G\n";
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            text(item);
            break;
        case PageItem::Kind::Rule:
            rule(item);
            break;
        case PageItem::Kind::Image:
            image(item);
            break;
        }
    }
    // A text object left open by the last item must be closed before the stream ends.
    endText();

    const int content = m_file.reserve();
    const int pageObject = m_file.reserve();
    m_file.writeStream(content, QByteArray(), m_content);
    m_file.beginObject(pageObject);
    QByteArray dict = "<</Type/Page/Parent " + QByteArray::number(m_pagesObject) + " 0 R/MediaBox[0 0 ";
    PdfFile::appendNumber(dict, m_pointSize.width());
    dict += ' ';
    PdfFile::appendNumber(dict, m_pointSize.height());
    dict += "]/Resources " + QByteArray::number(m_resourcesObject) + " 0 R/Contents " + QByteArray::number(content)
        + " 0 R>>";
    m_file.write(dict);
    m_file.endObject();
    // The order of this list is the order of the pages in the PDF.
    m_pageObjects.push_back(pageObject);
}

void PdfPageWriter::finish()
{
    // Fonts wait until here because any page may still have added glyphs through glyphs(). Their
    // object numbers were reserved when they were first met, so the resources below can refer to
    // them.
    for (const auto &font : m_fonts)
        font->write(m_file);

    m_file.beginObject(m_resourcesObject);
    QByteArray resources = "<</ProcSet[/PDF/Text/ImageB/ImageC]";
    if (!m_fonts.empty()) {
        resources += "/Font<<";
        for (const auto &font : m_fonts)
            resources += '/' + font->resourceName() + ' ' + QByteArray::number(font->objectNumber()) + " 0 R";
        resources += ">>";
    }
    if (!m_images.isEmpty()) {
        resources += "/XObject<<";
        // Iterating the hash yields its values, the name and object number that image() stored,
        // not the cache keys.
        for (const auto &[name, object] : std::as_const(m_images))
            resources += '/' + name + ' ' + QByteArray::number(object) + " 0 R";
        resources += ">>";
    }
    resources += ">>";
    m_file.write(resources);
    m_file.endObject();

    m_file.beginObject(m_pagesObject);
    QByteArray pages = "<</Type/Pages/Kids[";
    for (int page : m_pageObjects)
        pages += QByteArray::number(page) + " 0 R ";
    pages += "]/Count " + QByteArray::number(qsizetype(m_pageObjects.size())) + ">>";
    m_file.write(pages);
    m_file.endObject();

    const int catalog = m_file.reserve();
    m_file.beginObject(catalog);
    m_file.write("<</Type/Catalog/Pages " + QByteArray::number(m_pagesObject) + " 0 R>>");
    m_file.endObject();
    const int info = m_file.reserve();
    m_file.beginObject(info);
    m_file.write("<</Title" + PdfFile::textString(m_title) + "/Creator"
                 + PdfFile::textString(QStringLiteral("Consumo por Objeto de Custo")) + "/Producer"
                 + PdfFile::textString(QStringLiteral("Consumo por Objeto de Custo")) + ">>");
    m_file.endObject();
    m_file.finish(catalog, info);
}

PdfPageWriter::Face &PdfPageWriter::face(const QFont &font)
{
    // QFont equality includes the size, so each size of a typeface has its own entry, with its own
    // shaped texts.
    for (Face &f : m_faces) {
        if (f.font == font)
            return f;
    }
    Face f;
    f.font = font;
    f.raw = QRawFont::fromFont(font);
    if (f.raw.isValid()) {
        // Points to device pixels: 12 pt is 12 / 72 * 600 = 100 pixels. The ascent scales with the
        // size, so it is read after this.
        f.raw.setPixelSize(font.pointSizeF() / kPointsPerInch * kResolution);
        f.ascent = f.raw.ascent();
        f.pdf = &pdfFont(f.raw);
    }
    // A face that is not valid is kept as well, with a null pdf; shape() then reports that nothing
    // fits and the text goes to laidOutText().
    m_faces.push_back(f);
    return m_faces.back();
}

PdfFont &PdfPageWriter::pdfFont(const QRawFont &raw)
{
    // The key leaves the size out, so one embedded font serves the typeface at each size it is
    // used in.
    const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n')
        + QString::number(raw.weight()) + QLatin1Char('\n') + QString::number(int(raw.style()));
    // A reference to the hash slot: an unknown key creates a null pointer there, which is filled
    // in below.
    PdfFont *&font = m_fontsByFace[key];
    if (!font) {
        // The resource name takes the count before the insertion, giving F1, F2 and so on. The
        // fonts are held by pointer, so those handed out stay good when the list grows.
        m_fonts.push_back(std::make_unique<PdfFont>(raw, m_file.reserve(),
                                                    "F" + QByteArray::number(qsizetype(m_fonts.size()) + 1)));
        font = m_fonts.back().get();
    }
    return *font;
}

// The result refers to an entry of the face's cache and may dangle after the next call for the
// same face, so use it before shaping another text.
const PdfPageWriter::Shaped &PdfPageWriter::shape(Face &face, const QString &text)
{
    auto known = face.shaped.constFind(text);
    if (known != face.shaped.constEnd())
        return *known;
    // Bounds the memory used by texts that do not repeat: a full cache is emptied whole and fills
    // again.
    if (face.shaped.size() >= 8192)
        face.shaped.clear();
    // The entry is made before the checks, so a text that fails them is remembered as not fitting
    // and is not examined again.
    Shaped &out = face.shaped[text];
    if (!face.raw.isValid() || !face.pdf->isEmbeddable())
        return out;
    out.glyphs = face.raw.glyphIndexesForString(text);
    // text() pairs glyph i with character i. A character outside the basic plane takes two QChars
    // but gives one glyph, which would shift the pairs after it.
    if (out.glyphs.size() != text.size())
        return out;
    for (qsizetype i = 0; i < out.glyphs.size(); ++i) {
        // Index 0 is the face's missing glyph. White space may lack one, since it shows nothing.
        if (out.glyphs.at(i) == 0 && !text.at(i).isSpace())
            return out;
    }
    const QList<QPointF> advances =
        face.raw.advancesForGlyphIndexes(out.glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
    out.positions.resize(advances.size());
    qreal x = 0;
    // Each glyph starts where the advances before it end: advances of 50, 45 and 60 give positions
    // 0, 50 and 95, and a width of 155.
    for (qsizetype i = 0; i < advances.size(); ++i) {
        out.positions[i] = x;
        x += advances.at(i).x();
    }
    out.width = x;
    out.fits = true;
    return out;
}

void PdfPageWriter::text(const PageItem &item)
{
    const QRectF r = toDevice(item.rect);
    // The background comes first, to lie beneath the glyphs, and is painted for an empty text too.
    if (item.background.isValid())
        fill(r, item.background);
    if (item.wordWrap || item.text.isEmpty()) {
        if (!item.text.isEmpty())
            laidOutText(item);
        return;
    }
    Face &f = face(item.font);
    const Shaped &shaped = shape(f, item.text);
    if (!shaped.fits) {
        laidOutText(item);
        return;
    }
    qreal x = r.left();
    if (item.alignment & Qt::AlignRight)
        x = r.right() - shaped.width;
    else if (item.alignment & Qt::AlignHCenter)
        x = r.center().x() - shaped.width / 2;
    // PDF places glyphs by their baseline, so the line's top is moved down by the ascent to keep
    // it at the top of the rectangle.
    const QPointF baseline(x, r.top() + f.ascent);
    // Half a pixel of overrun is let through: a text 200 pixels wide in a rectangle of 199.6 needs
    // no clip.
    const bool clip = shaped.width > r.width() + 0.5;
    if (clip) {
        // PDF does not allow q or path operators inside a text object. In the line below, W takes
        // the rectangle as the clip and n drops the path unpainted.
        endText();
        m_content += "q ";
        appendRect(m_content, r);
        m_content += " W n\n";
    }
    glyphs(*f.pdf, f.raw.pixelSize(), baseline, shaped.glyphs.constData(), shaped.positions.constData(),
           shaped.glyphs.size(), item.text, nullptr);
    if (clip) {
        // ET has to come before Q. Q also undoes the font set since q, which is harmless because
        // beginText() forgets the font and has it written again.
        endText();
        m_content += "Q\n";
    }
}

// Text the glyph lookup cannot place alone (wrapped, or needing another
// font for some characters): laid out by Qt as QPainter::drawText would.
void PdfPageWriter::laidOutText(const PageItem &item)
{
    // One device per thread, kept for later calls.
    static thread_local DeviceAt600 device;
    const QRectF r = toDevice(item.rect);
    QTextLayout layout(item.text, item.font, device.device());
    QTextOption option(item.alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(item.font, device.device()).leading();
    qreal height = -leading;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(r.width());
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Qt may have taken characters from substitute fonts, so there can be several runs, each with
    // its own face.
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs)
        glyphRun(run, r.topLeft(), item.text);
}

void PdfPageWriter::glyphRun(const QGlyphRun &run, const QPointF &origin, const QString &text)
{
    const QRawFont raw = run.rawFont();
    const QList<quint32> ids = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    if (ids.isEmpty() || at.size() != ids.size())
        return;
    PdfFont &font = pdfFont(raw);
    // Which character each glyph shows, for copying: the first character of
    // the text the face maps to that glyph.
    QList<int> textIndex(ids.size(), -1);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        for (qsizetype c = 0; c < text.size(); ++c) {
            const QList<quint32> g = raw.glyphIndexesForString(text.mid(c, 1));
            // A repeated letter gets its first place, which shows the same character: "anna" gives
            // 0, 1, 1, 0. A glyph no single character maps to, such as a ligature, stays at -1.
            if (!g.isEmpty() && g.first() == ids.at(i)) {
                textIndex[i] = int(c);
                break;
            }
        }
    }
    // A run holds the glyphs of one face over all lines: one piece per line.
    QList<qreal> positions(at.size());
    // Glyphs with equal y form a piece: for y values 90, 90, 194 the pieces are glyphs 0 to 1 and
    // glyph 2.
    for (qsizetype start = 0, end = 0; start < ids.size(); start = end) {
        end = start + 1;
        while (end < ids.size() && at.at(end).y() == at.at(start).y())
            ++end;
        // Offsets count from the piece's first glyph, whose own position goes into the baseline
        // below.
        for (qsizetype i = start; i < end; ++i)
            positions[i] = at.at(i).x() - at.at(start).x();
        const QPointF baseline = origin + at.at(start);
        if (!font.isEmbeddable())
            outlines(raw, baseline, ids.constData() + start, positions.constData() + start, end - start);
        else
            glyphs(font, raw.pixelSize(), baseline, ids.constData() + start, positions.constData() + start,
                   end - start, text, textIndex.constData() + start);
    }
}

// Writes one line of glyphs as a single TJ operator. Needs at least one glyph, as positions[0] is
// read unasked. A null textIndex means that glyph i shows character i of the text; otherwise -1
// marks a glyph with no character to report.
void PdfPageWriter::glyphs(PdfFont &font, qreal pixelSize, const QPointF &baseline, const quint32 *ids,
                           const qreal *positions, qsizetype count, const QString &text, const int *textIndex)
{
    beginText();
    if (&font != m_textFont || pixelSize != m_textSize) {
        m_content += '/';
        m_content += font.resourceName();
        m_content += ' ';
        PdfFile::appendNumber(m_content, pixelSize, 6);
        m_content += " Tf ";
        m_textFont = &font;
        m_textSize = pixelSize;
    }
    // Glyphs land where QPainter puts them: on the 1/64 pixel grid it keeps
    // positions in, cut toward zero.
    auto grid = [](qreal v) { return qreal(int(v * 64)) / 64; };
    // For example 10.99 * 64 = 703.36, which is cut to 703 and gives 10.984375.
    const qreal y = grid(baseline.y());
    qreal x = grid(baseline.x() + positions[0]);
    // The page matrix turns y downwards, which would draw letters upside down; the -1 turns them
    // back. Tm sets an absolute position, so nothing depends on where the previous text ended.
    m_content += "1 0 0 -1 ";
    PdfFile::appendNumber(m_content, x, 6);
    m_content += ' ';
    PdfFile::appendNumber(m_content, y, 6);
    m_content += " Tm[<";
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 g = ids[i];
        QStringView shown;
        if (!textIndex)
            shown = QStringView(text).mid(i, 1);
        else if (textIndex[i] >= 0)
            shown = QStringView(text).mid(textIndex[i], 1);
        const double width = font.use(g, shown);
        // Two bytes per glyph as four hex digits, high byte first: glyph 300 becomes 012C.
        m_content.append(kHex[(g >> 12) & 15]).append(kHex[(g >> 8) & 15]).append(kHex[(g >> 4) & 15]).append(kHex[g & 15]);
        if (i + 1 < count) {
            // Where the glyph's own width does not bring the next one to its
            // place (kerning, the grid), the difference in thousandths of the size.
            const qreal next = grid(baseline.x() + positions[i + 1]);
            // TJ subtracts the number from the pen position. At 100 pixels, a width of 500 moves
            // the pen 50 pixels; if the next glyph belongs 48 further on, 500 - 480 = 20 pulls it
            // back by 2.
            const double adjust = width - (next - x) * 1000.0 / pixelSize;
            // Measuring from the grid position, not from summed widths, keeps small errors from
            // adding up along the line.
            x = next;
            if (std::abs(adjust) >= 0.0005) {
                // The number stands between two hex strings, so the open one is closed and another
                // begun, as in [<0024>20<0025>]TJ.
                m_content += '>';
                PdfFile::appendNumber(m_content, adjust, 3);
                m_content += '<';
            }
        }
    }
    m_content += ">]TJ\n";
}

// Faces without TrueType outlines to embed are drawn as shapes.
void PdfPageWriter::outlines(const QRawFont &raw, const QPointF &baseline, const quint32 *ids,
                             const qreal *positions, qsizetype count)
{
    // Path operators are not allowed inside a text object.
    endText();
    for (qsizetype i = 0; i < count; ++i) {
        const QPainterPath path = raw.pathForGlyph(ids[i]).translated(baseline.x() + positions[i], baseline.y());
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element el = path.elementAt(e);
            PdfFile::appendNumber(m_content, el.x);
            m_content += ' ';
            PdfFile::appendNumber(m_content, el.y);
            if (el.type == QPainterPath::CurveToElement) {
                // Qt stores a cubic curve as three elements, two control points and the end point,
                // while PDF wants all six coordinates before one c. The index then skips the two
                // already written.
                for (int k = 1; k <= 2; ++k) {
                    const QPainterPath::Element d = path.elementAt(e + k);
                    m_content += ' ';
                    PdfFile::appendNumber(m_content, d.x);
                    m_content += ' ';
                    PdfFile::appendNumber(m_content, d.y);
                }
                m_content += " c\n";
                e += 2;
            } else {
                m_content += el.type == QPainterPath::MoveToElement ? " m\n" : " l\n";
            }
        }
        // A blank glyph such as a space has no path, so there is nothing to fill. The ink is the
        // page's black, since fill() restores the colour it changes.
        if (path.elementCount() > 0)
            m_content += "f\n";
    }
}

// Draws a horizontal line along the top edge of the rectangle; its height plays no part.
void PdfPageWriter::rule(const PageItem &item)
{
    endText();
    const QRectF r = toDevice(item.rect);
    // Points to pixels by way of millimetres: 0.5 pt becomes about 4.17 pixels.
    const qreal width = item.lineWidth / kPointsPerInch * kMmPerInch * kPxPerMm;
    // The width stays in force for later rules on the page, so it is written again only when it
    // changes.
    if (width != m_lineWidth) {
        PdfFile::appendNumber(m_content, width);
        m_content += " w ";
        m_lineWidth = width;
    }
    PdfFile::appendNumber(m_content, r.left());
    m_content += ' ';
    PdfFile::appendNumber(m_content, r.top());
    m_content += " m ";
    PdfFile::appendNumber(m_content, r.right());
    m_content += ' ';
    PdfFile::appendNumber(m_content, r.top());
    m_content += " l S\n";
}

void PdfPageWriter::image(const PageItem &item)
{
    if (item.image.isNull())
        return;
    endText();
    // Copies of one QImage share a cache key, so a picture repeated on many pages is stored once
    // and drawn by name.
    auto known = m_images.constFind(item.image.cacheKey());
    if (known == m_images.constEnd()) {
        const QByteArray name = "Im" + QByteArray::number(m_images.size() + 1);
        // The image objects can go to the file in the middle of a page because the page's own
        // operators are still held in m_content.
        const int object = m_file.reserve();
        int mask = 0;
        const QImage rgb = item.image.convertToFormat(QImage::Format_RGB888);
        QByteArray pixels;
        pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
        // QImage pads its rows to a multiple of four bytes, so they are copied one by one without
        // the padding: a row 5 pixels wide uses 15 of its 16 bytes.
        for (int y = 0; y < rgb.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
        const QByteArray size = "/Width " + QByteArray::number(rgb.width()) + "/Height "
            + QByteArray::number(rgb.height()) + "/BitsPerComponent 8";
        if (item.image.hasAlphaChannel()) {
            const QImage alpha = item.image.convertToFormat(QImage::Format_Alpha8);
            QByteArray coverage;
            for (int y = 0; y < alpha.height(); ++y)
                coverage.append(reinterpret_cast<const char *>(alpha.constScanLine(y)), alpha.width());
            // Alpha goes into a separate grey image, which the picture names as its soft mask. A
            // mask of 0 means there is none.
            mask = m_file.reserve();
            m_file.writeStream(mask, "/Type/XObject/Subtype/Image/ColorSpace/DeviceGray" + size, coverage);
        }
        QByteArray dict = "/Type/XObject/Subtype/Image/ColorSpace/DeviceRGB" + size;
        if (mask)
            dict += "/SMask " + QByteArray::number(mask) + " 0 R";
        m_file.writeStream(object, dict, pixels);
        known = m_images.insert(item.image.cacheKey(), {name, object});
    }
    const QRectF r = toDevice(item.rect);
    m_content += "q ";
    PdfFile::appendNumber(m_content, r.width());
    m_content += " 0 0 ";
    // A PDF image fills the unit square with its top row at y = 1. With a top of 100 and a height
    // of 50, y = 1 lands at 150 - 50 = 100 and y = 0 at 150, so it stands upright.
    PdfFile::appendNumber(m_content, -r.height());
    m_content += ' ';
    PdfFile::appendNumber(m_content, r.left());
    m_content += ' ';
    PdfFile::appendNumber(m_content, r.bottom());
    m_content += " cm/" + known->first + " Do Q\n";
}

void PdfPageWriter::fill(const QRectF &rect, const QColor &color)
{
    endText();
    // q and Q confine the colour to this rectangle; without them, later text would take it on.
    m_content += "q ";
    appendColor(m_content, color, "rg");
    appendRect(m_content, rect);
    m_content += " f Q\n";
}

// Opens a text object unless one is open, so texts that follow each other share it.
void PdfPageWriter::beginText()
{
    if (m_inText)
        return;
    m_content += "BT\n";
    m_inText = true;
    m_textFont = nullptr; // a text object starts without a font
}

// Must run before anything that draws paths or images or saves the graphics state. Calling it with
// no text object open does nothing.
void PdfPageWriter::endText()
{
    if (!m_inText)
        return;
    m_content += "ET\n";
    m_inText = false;
}

} // namespace consumo
