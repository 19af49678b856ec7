#include "pdf/PdfPageWriter.h"

#include "engine/Page.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPageSize>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace consumo {

namespace {
// Pages are drawn in the units PageRenderer uses for a PDF: 600 pixels an
// inch, from the top-left corner, so every position comes out as it would
// through QPainter.
constexpr qreal kResolution = 600;
constexpr qreal kMmPerInch = 25.4;
constexpr qreal kPointsPerInch = 72.0;
constexpr qreal kPxPerMm = kResolution / kMmPerInch;

const char kHex[] = "0123456789ABCDEF";

void appendBytes(std::string &out, const QByteArray &bytes)
{
    out.append(bytes.constData(), size_t(bytes.size()));
}

void appendColor(std::string &out, const QColor &color, const char *op)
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

void appendRect(std::string &out, const QRectF &r)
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
        m_image.setDotsPerMeterX(qRound(kResolution / 0.0254));
        m_image.setDotsPerMeterY(qRound(kResolution / 0.0254));
    }
    QPaintDevice *device() { return &m_image; }

private:
    QImage m_image;
};
} // namespace

struct PdfPageWriter::Shaped {
    QList<quint32> glyphs;
    QList<qreal> positions;
    qreal width = 0;
    bool fits = false; // every glyph found in the face
};

struct PdfPageWriter::Face {
    QFont font;
    QRawFont raw;      // at the item's size in device pixels
    PdfFont *pdf = nullptr;
    qreal ascent = 0;
    // Report texts repeat (captions, units, names, codes): shaped once each.
    QHash<QString, Shaped> shaped;
};

PdfPageWriter::PdfPageWriter(QIODevice &device, const QString &name, const QString &title, const QSizeF &paperSize)
    : m_file(device, name), m_title(title)
{
    const QPageSize size(paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    m_pointSize = QSizeF(size.sizePoints());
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
    m_inText = false;
    m_textFont = nullptr;
    m_textSize = -1;
    m_lineWidth = -1;
    // Device pixels from the top-left corner, black ink.
    m_content += "0.12 0 0 -0.12 0 ";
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
    endText();

    const int content = m_file.reserve();
    const int pageObject = m_file.reserve();
    m_file.writeStream(content, QByteArray(), QByteArray::fromRawData(m_content.data(), qsizetype(m_content.size())));
    m_file.beginObject(pageObject);
    QByteArray dict = "<</Type/Page/Parent " + QByteArray::number(m_pagesObject) + " 0 R/MediaBox[0 0 ";
    PdfFile::appendNumber(dict, m_pointSize.width());
    dict += ' ';
    PdfFile::appendNumber(dict, m_pointSize.height());
    dict += "]/Resources " + QByteArray::number(m_resourcesObject) + " 0 R/Contents " + QByteArray::number(content)
        + " 0 R>>";
    m_file.write(dict);
    m_file.endObject();
    m_pageObjects.push_back(pageObject);
}

void PdfPageWriter::finish()
{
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
    for (Face &f : m_faces) {
        if (f.font == font)
            return f;
    }
    Face f;
    f.font = font;
    f.raw = QRawFont::fromFont(font);
    if (f.raw.isValid()) {
        f.raw.setPixelSize(font.pointSizeF() / kPointsPerInch * kResolution);
        f.ascent = f.raw.ascent();
        f.pdf = pdfFont(f.raw);
    }
    m_faces.push_back(f);
    return m_faces.back();
}

PdfFont *PdfPageWriter::pdfFont(const QRawFont &raw)
{
    if (!raw.isValid())
        return nullptr;
    // The same face at the same size is the same engine: found without
    // reading its tables.
    for (const auto &[known, font] : m_fontsByEngine) {
        if (known == raw)
            return font;
    }
    // A face is known by its file's own header, not by names: a face Qt
    // makes up where no font has the characters has neither names nor tables.
    PdfFont *font = nullptr;
    const QByteArray head = raw.fontTable("head");
    if (!head.isEmpty()) {
        const QByteArray key = head + raw.fontTable("maxp").left(6) + '\n' + QByteArray::number(raw.weight()) + '\n'
            + QByteArray::number(int(raw.style()));
        auto known = m_fontsByFace.constFind(key);
        if (known != m_fontsByFace.constEnd()) {
            font = *known;
        } else {
            auto made = std::make_unique<PdfFont>(raw);
            if (made->isEmbeddable()) {
                made->place(m_file.reserve(), "F" + QByteArray::number(qsizetype(m_fonts.size()) + 1));
                font = made.get();
                m_fonts.push_back(std::move(made));
            }
            m_fontsByFace.insert(key, font);
        }
    }
    m_fontsByEngine.emplace_back(raw, font);
    return font;
}

const PdfPageWriter::Shaped &PdfPageWriter::shape(Face &face, const QString &text)
{
    auto known = face.shaped.constFind(text);
    if (known != face.shaped.constEnd())
        return *known;
    if (face.shaped.size() >= 8192)
        face.shaped.clear();
    Shaped &out = face.shaped[text];
    if (!face.raw.isValid() || !face.pdf)
        return out;
    // One glyph a character, left to right, needs no shaping: otherwise
    // (marks, joining and reordering scripts, right to left, characters
    // outside the BMP, controls) Qt lays the text out.
    for (QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            break;
        default:
            return out;
        }
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return out;
        default:
            break;
        }
        switch (c.direction()) {
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirWS:
        case QChar::DirON:
            break;
        default:
            return out;
        }
    }
    out.glyphs = face.raw.glyphIndexesForString(text);
    if (out.glyphs.size() != text.size())
        return out;
    for (qsizetype i = 0; i < out.glyphs.size(); ++i) {
        if (out.glyphs.at(i) == 0 && !text.at(i).isSpace())
            return out;
    }
    const QList<QPointF> advances =
        face.raw.advancesForGlyphIndexes(out.glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
    out.positions.resize(advances.size());
    qreal x = 0;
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
    if (item.background.isValid())
        fill(r, item.background);
    // Line breaks as QPainter::drawText shows them (PageRenderer): a space
    // in a single line, a break where the text wraps; a carriage return a
    // space. The text reads as it shows.
    QString shown = item.text;
    if (shown.contains(u'\n') || shown.contains(u'\r')) {
        for (QChar &c : shown) {
            if (c == u'\r' || (c == u'\n' && !item.wordWrap))
                c = u' ';
            else if (c == u'\n')
                c = QChar::LineSeparator;
        }
    }
    if (item.wordWrap || shown.isEmpty()) {
        if (!shown.isEmpty())
            laidOutText(item, shown);
        return;
    }
    Face &f = face(item.font);
    const Shaped &shaped = shape(f, shown);
    if (!shaped.fits) {
        laidOutText(item, shown);
        return;
    }
    qreal x = r.left();
    if (item.alignment & Qt::AlignRight)
        x = r.right() - shaped.width;
    else if (item.alignment & Qt::AlignHCenter)
        x = r.center().x() - shaped.width / 2;
    const QPointF baseline(x, r.top() + f.ascent);
    const bool clip = shaped.width > r.width() + 0.5;
    if (clip) {
        endText();
        m_content += "q ";
        appendRect(m_content, r);
        m_content += " W n\n";
    }
    // A glyph a character (no cluster list: see glyphs()).
    glyphs(*f.pdf, f.raw.pixelSize(), baseline, shaped.glyphs.constData(), shaped.positions.constData(),
           shaped.glyphs.size(), shown, nullptr);
    if (clip) {
        endText();
        m_content += "Q\n";
    }
}

namespace {

// Where a glyph of a laid-out text is: its face, index and position.
struct GlyphAt {
    int run;
    int index;
};

quint64 glyphKey(quint32 id, const QPointF &at)
{
    const quint64 x = quint64(qint64(std::llround(at.x() * 64))) & 0xFFFFF;
    const quint64 y = quint64(qint64(std::llround(at.y() * 64))) & 0xFFFFF;
    return (quint64(id & 0xFFFFFF) << 40) | (x << 20) | y;
}

} // namespace

// Text the glyph lookup cannot place alone (wrapped, shaped, or needing
// other fonts for some characters): laid out by Qt as QPainter::drawText
// would, each glyph tied to the characters it shows.
void PdfPageWriter::laidOutText(const PageItem &item, const QString &text)
{
    static thread_local DeviceAt600 device;
    const QRectF box = toDevice(item.rect);
    QTextLayout layout(text, item.font, device.device());
    QTextOption option(item.alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(item.font, device.device()).leading();
    qreal height = -leading;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();

    // Which characters each glyph shows: Qt gives the glyphs of any range
    // of characters, so each grapheme's own glyphs are found among the runs'.
    // Graphemes that share a glyph (a ligature, a conjunct) are one cluster.
    QHash<quint64, QList<GlyphAt>> where;
    std::vector<QRawFont> faces;
    std::vector<std::vector<int>> owner(size_t(runs.size()));
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QList<quint32> ids = runs.at(r).glyphIndexes();
        const QList<QPointF> at = runs.at(r).positions();
        faces.push_back(runs.at(r).rawFont());
        owner[size_t(r)].assign(size_t(ids.size()), -1);
        for (qsizetype i = 0; i < ids.size() && i < at.size(); ++i)
            where[glyphKey(ids.at(i), at.at(i))].append(GlyphAt{int(r), int(i)});
    }
    std::vector<std::pair<int, int>> graphemes;
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int start = 0;
        while (finder.toNextBoundary() >= 0) {
            const int end = int(finder.position());
            if (end > start)
                graphemes.emplace_back(start, end);
            start = end;
        }
        if (start < text.size())
            graphemes.emplace_back(start, int(text.size()));
    }
    std::vector<int> parent(graphemes.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&parent](int g) {
        while (parent[size_t(g)] != g) {
            parent[size_t(g)] = parent[size_t(parent[size_t(g)])];
            g = parent[size_t(g)];
        }
        return g;
    };
    std::vector<bool> shown(graphemes.size(), false);
    size_t g = 0;
    for (int l = 0; l < layout.lineCount(); ++l) {
        const QTextLine line = layout.lineAt(l);
        const int end = line.textStart() + line.textLength();
        for (; g < graphemes.size() && graphemes[g].first < end; ++g) {
            const int from = graphemes[g].first;
            const int length = qMin(graphemes[g].second, end) - from;
            const QList<QGlyphRun> own = line.glyphRuns(from, length);
            // A grapheme that takes no room (a control, a joiner, a zero-width
            // space) has its text go with the one before it, whatever glyph
            // a face gives it: a reader would place that glyph's own width.
            qreal room = 0;
            for (const QGlyphRun &run : own)
                room += run.boundingRect().width();
            if (room < 0.01)
                continue;
            for (const QGlyphRun &run : own) {
                const QRawFont raw = run.rawFont();
                const QList<quint32> ids = run.glyphIndexes();
                const QList<QPointF> at = run.positions();
                for (qsizetype i = 0; i < ids.size() && i < at.size(); ++i) {
                    const auto hit = where.constFind(glyphKey(ids.at(i), at.at(i)));
                    if (hit == where.constEnd())
                        continue;
                    for (const GlyphAt &glyph : *hit) {
                        if (!(faces[size_t(glyph.run)] == raw))
                            continue;
                        shown[g] = true;
                        int &o = owner[size_t(glyph.run)][size_t(glyph.index)];
                        if (o < 0)
                            o = int(g);
                        else
                            parent[size_t(root(int(g)))] = root(o);
                    }
                }
            }
        }
    }
    // Clusters in the order of the text; a grapheme with no glyph of its own
    // (a control, a zero-width character) goes with the one before it, a
    // space left at a line break with none.
    m_clusters.clear();
    std::vector<int> clusterOfRoot(graphemes.size(), -1);
    std::vector<int> merged; // a cluster found to overlap an earlier one joins it
    int pending = -1;
    for (size_t k = 0; k < graphemes.size(); ++k) {
        const auto [from, to] = graphemes[k];
        if (!shown[k]) {
            if (QStringView(text).mid(from, to - from).trimmed().isEmpty())
                continue;
            if (m_clusters.empty()) {
                if (pending < 0)
                    pending = from;
            } else {
                m_clusters.back().length = to - m_clusters.back().start;
            }
            continue;
        }
        const int rootOf = root(int(k));
        int &c = clusterOfRoot[size_t(rootOf)];
        if (c < 0) {
            c = int(m_clusters.size());
            merged.push_back(c);
            Cluster cluster;
            cluster.start = pending >= 0 ? pending : from;
            cluster.length = to - cluster.start;
            m_clusters.push_back(cluster);
            pending = -1;
        } else {
            int into = c;
            while (merged[size_t(into)] != into)
                into = merged[size_t(into)];
            for (size_t later = size_t(into) + 1; later < m_clusters.size(); ++later)
                merged[later] = into;
            m_clusters[size_t(into)].length = to - m_clusters[size_t(into)].start;
        }
    }
    auto finalCluster = [&](int c) {
        while (merged[size_t(c)] != c)
            c = merged[size_t(c)];
        return c;
    };
    std::vector<std::vector<int>> clusterOf(size_t(runs.size()));
    for (size_t r = 0; r < owner.size(); ++r) {
        clusterOf[r].assign(owner[r].size(), -1);
        for (size_t i = 0; i < owner[r].size(); ++i) {
            if (owner[r][i] < 0)
                continue;
            const int c = finalCluster(clusterOfRoot[size_t(root(owner[r][i]))]);
            clusterOf[r][i] = c;
            ++m_clusters[size_t(c)].glyphs;
        }
    }
    // A cluster's text goes with its glyphs in the run of its widest glyph
    // (the base letter's face, not that of a mark or a joiner of no width),
    // so a reader finds it where it shows; its glyphs in other runs carry
    // none (marked as -2 - cluster).
    {
        std::vector<std::pair<qreal, std::pair<size_t, size_t>>> widest(m_clusters.size(), {-1, {0, 0}});
        for (size_t r = 0; r < clusterOf.size(); ++r) {
            const QList<QPointF> advances = faces[r].advancesForGlyphIndexes(runs.at(qsizetype(r)).glyphIndexes());
            for (size_t i = 0; i < clusterOf[r].size(); ++i) {
                const int c = clusterOf[r][i];
                const qreal advance = qsizetype(i) < advances.size() ? qAbs(advances.at(qsizetype(i)).x()) : 0;
                if (c >= 0 && advance > widest[size_t(c)].first)
                    widest[size_t(c)] = {advance, {r, i}};
            }
        }
        for (size_t r = 0; r < clusterOf.size(); ++r) {
            for (size_t i = 0; i < clusterOf[r].size(); ++i) {
                const int c = clusterOf[r][i];
                if (c >= 0 && widest[size_t(c)].second.first != r)
                    clusterOf[r][i] = -2 - c;
            }
        }
    }

    Face &itemFace = face(item.font);
    for (qsizetype r = 0; r < runs.size(); ++r)
        glyphRun(runs.at(r), box.topLeft(), text, clusterOf[size_t(r)].data(), itemFace.pdf, itemFace.raw.pixelSize());
    // A text of characters that take no room at all still belongs to the text.
    if (pending >= 0 && m_clusters.empty())
        invisibleText(itemFace.pdf, itemFace.raw.pixelSize(), QPointF(box.left(), box.top() + itemFace.ascent),
                      0, text.mid(pending));
}
void PdfPageWriter::glyphRun(const QGlyphRun &run, const QPointF &origin, const QString &text,
                             const int *clusterOf, PdfFont *textFont, qreal textSize)
{
    const QRawFont raw = run.rawFont();
    const QList<quint32> ids = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    if (ids.isEmpty() || at.size() != ids.size())
        return;
    PdfFont *font = pdfFont(raw);
    // A run holds the glyphs of one face over all lines: one piece per line.
    QList<qreal> positions(at.size());
    for (qsizetype start = 0, end = 0; start < ids.size(); start = end) {
        end = start + 1;
        while (end < ids.size() && at.at(end).y() == at.at(start).y())
            ++end;
        for (qsizetype i = start; i < end; ++i)
            positions[i] = at.at(i).x() - at.at(start).x();
        const QPointF baseline = origin + at.at(start);
        if (font) {
            glyphs(*font, raw.pixelSize(), baseline, ids.constData() + start, positions.constData() + start,
                   end - start, text, clusterOf + start);
            // The box of a missing character (glyph 0, unpainted among the
            // glyphs) is drawn as a box of ours: readers need not paint a
            // font's .notdef, and some do not.
            for (qsizetype from = start; from < end; ++from) {
                if (ids.at(from) != 0)
                    continue;
                qsizetype to = from + 1;
                while (to < end && ids.at(to) == 0)
                    ++to;
                outlines(raw, baseline, ids.constData() + from, positions.constData() + from, to - from, textSize,
                         true);
                from = to;
            }
            continue;
        }
        shapes(raw, origin + at.at(start), ids, positions, start, end, text, clusterOf, textFont, textSize);
    }
}

// A face that cannot be embedded (no TrueType outlines, or none at all) is
// drawn as shapes, or boxes where it has none; each cluster's text rides
// along invisible in the item's own font, over the glyphs that show it.
void PdfPageWriter::shapes(const QRawFont &raw, const QPointF &baseline, const QList<quint32> &ids,
                           const QList<qreal> &positions, qsizetype start, qsizetype end, const QString &text,
                           const int *clusterOf, PdfFont *textFont, qreal textSize)
{
    outlines(raw, baseline, ids.constData() + start, positions.constData() + start, end - start, textSize, false);
    const qreal size = raw.pixelSize() > 0 ? raw.pixelSize() : textSize;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(ids.mid(start, end - start));
    // Each cluster over the room its glyphs take, in the order they show.
    std::vector<std::pair<int, std::pair<qreal, qreal>>> spans;
    for (qsizetype i = start; i < end; ++i) {
        const int c = clusterOf[i];
        if (c < 0 || m_clusters[size_t(c)].written)
            continue;
        qreal width = i - start < advances.size() ? advances.at(i - start).x() : 0;
        if (width <= 0 && i + 1 < end)
            width = positions.at(i + 1) - positions.at(i);
        const qreal left = positions.at(i);
        auto known = std::find_if(spans.begin(), spans.end(), [c](const auto &s) { return s.first == c; });
        if (known == spans.end())
            spans.push_back({c, {left, left + width}});
        else
            known->second = {qMin(known->second.first, left), qMax(known->second.second, left + width)};
    }
    for (const auto &[c, room] : spans) {
        m_clusters[size_t(c)].written = true;
        invisibleText(textFont, size, QPointF(baseline.x() + room.first, baseline.y()), room.second - room.first,
                      text.mid(m_clusters[size_t(c)].start, m_clusters[size_t(c)].length));
    }
}

void PdfPageWriter::glyphs(PdfFont &font, qreal pixelSize, const QPointF &baseline, const quint32 *ids,
                           const qreal *positions, qsizetype count, const QString &text, const int *clusterOf)
{
    beginText();
    if (&font != m_textFont || pixelSize != m_textSize) {
        m_content += '/';
        appendBytes(m_content, font.resourceName());
        m_content += ' ';
        PdfFile::appendNumber(m_content, pixelSize, 6);
        m_content += " Tf ";
        m_textFont = &font;
        m_textSize = pixelSize;
    }
    // Glyphs land where QPainter puts them: on the 1/64 pixel grid it keeps
    // positions in, cut toward zero.
    auto grid = [](qreal v) { return qreal(int(v * 64)) / 64; };
    auto right = [&](qsizetype k) { return grid(baseline.x() + positions[k]) + font.use(ids[k]) * pixelSize / 1000.0; };
    // The glyphs of one cluster are written leftmost first: a reader takes
    // the room of a span's text from where its first glyph starts to where
    // its last one ends. Each glyph is placed where it is, so the order
    // changes nothing drawn.
    std::vector<qsizetype> order;
    if (clusterOf) {
        order.resize(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), qsizetype(0));
    }
    for (qsizetype i = 0; clusterOf && i < count;) {
        qsizetype end = i + 1;
        while (end < count && clusterOf[end] == clusterOf[i] && clusterOf[i] >= 0)
            ++end;
        if (end - i > 1)
            std::stable_sort(order.begin() + i, order.begin() + end,
                             [&](qsizetype a, qsizetype b) { return positions[a] < positions[b]; });
        i = end;
    }
    const qreal y = grid(baseline.y());
    qreal pen = grid(baseline.x() + positions[clusterOf ? order[0] : 0]);
    m_content += "1 0 0 -1 ";
    PdfFile::appendNumber(m_content, pen, 6);
    m_content += ' ';
    PdfFile::appendNumber(m_content, y, 6);
    m_content += " Tm[<";
    // Moves the pen to the glyph's place where its own width did not bring it
    // (kerning, the grid, marks): the difference in thousandths of the size.
    auto place = [&](qsizetype k) {
        const qreal at = grid(baseline.x() + positions[k]);
        const double adjust = (pen - at) * 1000.0 / pixelSize;
        pen = at;
        if (std::abs(adjust) >= 0.0005) {
            m_content += '>';
            PdfFile::appendNumber(m_content, adjust, 3);
            m_content += '<';
        }
    };
    auto show = [&](qsizetype k) {
        const quint32 g = ids[k];
        const char hex[4] = {kHex[(g >> 12) & 15], kHex[(g >> 8) & 15], kHex[(g >> 4) & 15], kHex[g & 15]};
        m_content.append(hex, 4);
        pen = right(k);
    };
    // A glyph whose text the font's map gives is written plainly. One that
    // stands for other text elsewhere in the file (the box of a missing
    // character, a glyph shared by two spellings) or that shows a cluster
    // together with others is wrapped in a span carrying the cluster's text.
    constexpr int kPlain = -2;
    int span = kPlain;
    qsizetype widest = -1; // of the open span: the glyph that reaches furthest right
    bool unpainted = false; // glyph 0: its box is drawn apart
    auto closeSpan = [&] {
        m_content += ">]TJ\n";
        if (span == kPlain)
            return;
        // Where a mark drawn last ends left of its letter, the span ends with
        // the letter again, unpainted, so that its room reaches the letter's end.
        if (widest >= 0 && right(widest) > pen + 0.01) {
            m_content += "3 Tr [<";
            place(widest);
            show(widest);
            m_content += unpainted ? ">]TJ\n" : ">]TJ 0 Tr\n";
        }
        m_content += "EMC\n";
    };
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype i = clusterOf ? order[size_t(n)] : n;
        const quint32 g = ids[i];
        const int c = clusterOf ? clusterOf[i] : int(i);
        int wanted = -1; // a span with no text: the glyph's characters are written with another
        if (!clusterOf) {
            // Without a cluster list each glyph shows the character at its index.
            wanted = font.claim(g, QStringView(text).mid(i, 1)) ? kPlain : c;
        } else if (c >= 0) {
            Cluster &cluster = m_clusters[size_t(c)];
            const QStringView shown = QStringView(text).mid(cluster.start, cluster.length);
            if (cluster.glyphs == 1 && !cluster.written && font.claim(g, shown)) {
                cluster.written = true;
                wanted = kPlain;
            } else {
                wanted = c;
            }
        }
        if (wanted != span) {
            closeSpan();
            if (wanted != kPlain) {
                QString actual;
                if (!clusterOf) {
                    actual = text.mid(wanted, 1);
                } else if (wanted >= 0 && !m_clusters[size_t(wanted)].written) {
                    actual = text.mid(m_clusters[size_t(wanted)].start, m_clusters[size_t(wanted)].length);
                    m_clusters[size_t(wanted)].written = true;
                }
                beginSpan(actual);
            }
            m_content += "[<";
            span = wanted;
            widest = -1;
        }
        if (span >= 0 && (widest < 0 || right(i) > right(widest)))
            widest = i;
        if ((g == 0) != unpainted) {
            unpainted = g == 0;
            m_content += unpainted ? ">]TJ 3 Tr [<" : ">]TJ 0 Tr [<";
        }
        if (n > 0)
            place(i);
        show(i);
    }
    closeSpan();
    if (unpainted)
        m_content += "0 Tr\n";
}

void PdfPageWriter::beginSpan(const QString &actualText)
{
    // Lone surrogate halves are no text: they read as the replacement character.
    QString whole = actualText;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (whole.at(i).isHighSurrogate() && i + 1 < whole.size() && whole.at(i + 1).isLowSurrogate())
            ++i;
        else if (whole.at(i).isSurrogate())
            whole[i] = QChar::ReplacementCharacter;
    }
    m_content += "/Span<</ActualText";
    appendBytes(m_content, PdfFile::textString(whole));
    m_content += ">>BDC\n";
}

// Text with no visible glyph of its own: the box of the item's font, not
// painted, stretched over the width the shapes take, so that a search or a
// copy finds the characters where they are drawn.
void PdfPageWriter::invisibleText(PdfFont *font, qreal pixelSize, const QPointF &baseline, qreal width,
                                  const QString &text)
{
    if (!font || text.isEmpty() || pixelSize <= 0)
        return;
    beginText();
    if (font != m_textFont || pixelSize != m_textSize) {
        m_content += '/';
        appendBytes(m_content, font->resourceName());
        m_content += ' ';
        PdfFile::appendNumber(m_content, pixelSize, 6);
        m_content += " Tf ";
        m_textFont = font;
        m_textSize = pixelSize;
    }
    const double box = font->use(0) * pixelSize / 1000.0;
    const qreal scale = box > 0 && width > 0 ? qBound(1.0, width / box * 100.0, 10000.0) : 1.0;
    m_content += "3 Tr ";
    PdfFile::appendNumber(m_content, scale, 3);
    m_content += " Tz 1 0 0 -1 ";
    PdfFile::appendNumber(m_content, baseline.x(), 6);
    m_content += ' ';
    PdfFile::appendNumber(m_content, baseline.y(), 6);
    m_content += " Tm\n";
    beginSpan(text);
    m_content += "[<0000>]TJ\nEMC\n0 Tr 100 Tz\n";
}

// Faces without TrueType outlines to embed are drawn as shapes; glyphs
// without any (a face of bitmaps, or none at all) as an empty box.
void PdfPageWriter::outlines(const QRawFont &raw, const QPointF &baseline, const quint32 *ids,
                             const qreal *positions, qsizetype count, qreal textSize, bool boxes)
{
    endText();
    // The face Qt makes where no font has the characters has no size of its
    // own, nor outlines at the text's size: boxes of ours stand in for them.
    const bool madeUp = boxes || raw.pixelSize() <= 0 || raw.fontTable("head").isEmpty();
    const qreal em = madeUp ? textSize : raw.pixelSize();
    for (qsizetype i = 0; i < count; ++i) {
        const QPainterPath path =
            madeUp ? QPainterPath() : raw.pathForGlyph(ids[i]).translated(baseline.x() + positions[i], baseline.y());
        if (path.elementCount() == 0) {
            qreal advance = i + 1 < count ? positions[i + 1] - positions[i] : 0;
            if (advance <= 0)
                advance = 0.6 * em;
            const QRectF box(baseline.x() + positions[i] + 0.1 * advance, baseline.y() - 0.7 * em, 0.8 * advance,
                             0.7 * em);
            m_content += "q ";
            PdfFile::appendNumber(m_content, 0.05 * em);
            m_content += " w ";
            appendRect(m_content, box);
            m_content += " S Q\n";
            continue;
        }
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element el = path.elementAt(e);
            PdfFile::appendNumber(m_content, el.x);
            m_content += ' ';
            PdfFile::appendNumber(m_content, el.y);
            if (el.type == QPainterPath::CurveToElement) {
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
        m_content += "f\n";
    }
}

void PdfPageWriter::rule(const PageItem &item)
{
    endText();
    const QRectF r = toDevice(item.rect);
    const qreal width = item.lineWidth / kPointsPerInch * kMmPerInch * kPxPerMm;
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
    auto known = m_images.constFind(item.image.cacheKey());
    if (known == m_images.constEnd()) {
        const QByteArray name = "Im" + QByteArray::number(m_images.size() + 1);
        const int object = m_file.reserve();
        int mask = 0;
        const QImage rgb = item.image.convertToFormat(QImage::Format_RGB888);
        QByteArray pixels;
        pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
        for (int y = 0; y < rgb.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
        const QByteArray size = "/Width " + QByteArray::number(rgb.width()) + "/Height "
            + QByteArray::number(rgb.height()) + "/BitsPerComponent 8";
        if (item.image.hasAlphaChannel()) {
            const QImage alpha = item.image.convertToFormat(QImage::Format_Alpha8);
            QByteArray coverage;
            for (int y = 0; y < alpha.height(); ++y)
                coverage.append(reinterpret_cast<const char *>(alpha.constScanLine(y)), alpha.width());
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
    PdfFile::appendNumber(m_content, -r.height());
    m_content += ' ';
    PdfFile::appendNumber(m_content, r.left());
    m_content += ' ';
    PdfFile::appendNumber(m_content, r.bottom());
    m_content += " cm/";
    appendBytes(m_content, known->first);
    m_content += " Do Q\n";
}

void PdfPageWriter::fill(const QRectF &rect, const QColor &color)
{
    endText();
    m_content += "q ";
    appendColor(m_content, color, "rg");
    appendRect(m_content, rect);
    m_content += " f Q\n";
}

void PdfPageWriter::beginText()
{
    if (m_inText)
        return;
    m_content += "BT\n";
    m_inText = true;
    m_textFont = nullptr; // a text object starts without a font
}

void PdfPageWriter::endText()
{
    if (!m_inText)
        return;
    m_content += "ET\n";
    m_inText = false;
}

} // namespace consumo
