/*
 * Turns a TrueType face into the objects a PDF needs to show its text and make it searchable.
 * claim() ties a glyph to the text it stands for and use() marks it as shown; both fill arrays
 * indexed by glyph, which subset(), widths() and toUnicode() read. write() therefore belongs after
 * the last glyph is marked, and after place() has set the object number it writes under. Glyph
 * numbers stay the same in the font program, the width list and the text map.
 */
#include "pdf/PdfFont.h"

#include "pdf/PdfFile.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace consumo {

namespace {

quint16 u16(const QByteArray &table, qsizetype at)
{
    // A read past the end of the table gives 0, so callers see a truncated table as zeros.
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}

qint16 s16(const QByteArray &table, qsizetype at)
{
    return qint16(u16(table, at));
}

quint32 u32(const QByteArray &table, qsizetype at)
{
    return at + 4 <= table.size() ? qFromBigEndian<quint32>(table.constData() + at) : 0;
}

void put16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8)).append(char(v & 0xFF));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v >> 16));
    put16(out, quint16(v & 0xFFFF));
}

// Adds the data up as big-endian 32-bit words, wrapping on overflow; a short last word counts as
// if filled with zeros.
quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    QByteArray padded = data;
    while (padded.size() % 4)
        padded.append('\0');
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += qFromBigEndian<quint32>(padded.constData() + i);
    return sum;
}

QByteArray hex4(quint32 v)
{
    // Only the low 16 bits are written: 0x41 gives "0041".
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4)
        out[i] = digits[v & 15];
    return out;
}

// A name of the face from its 'name' table (Windows Unicode records first,
// US English first among them), empty when it has none.
QString nameRecord(const QByteArray &table, quint16 nameId)
{
    const int count = u16(table, 2);
    const qsizetype strings = u16(table, 4);
    QString fallback;
    for (int i = 0; i < count; ++i) {
        // The header takes 6 bytes and each record 12; a record's string offset counts from the
        // start of the string storage, not of the table.
        const qsizetype at = 6 + qsizetype(i) * 12;
        if (at + 12 > table.size() || u16(table, at + 6) != nameId)
            continue;
        const quint16 platform = u16(table, at);
        const quint16 language = u16(table, at + 4);
        const qsizetype length = u16(table, at + 8);
        const qsizetype start = strings + u16(table, at + 10);
        if (start + length > table.size())
            continue;
        QString name;
        if (platform == 3 || platform == 0) {
            // These platforms store UTF-16BE, two bytes per unit; an odd last byte is ignored.
            for (qsizetype k = 0; k + 1 < length; k += 2)
                name.append(QChar(u16(table, start + k)));
        } else if (platform == 1) {
            name = QString::fromLatin1(table.constData() + start, length);
        }
        // Only a Windows US English record ends the search at once. Otherwise the first name that
        // decoded to something stands.
        if (platform == 3 && language == 0x409)
            return name;
        if (fallback.isEmpty())
            fallback = name;
    }
    return fallback;
}

// Only letters, digits and hyphens are safe in a PDF name without escapes.
// Read from the file itself: a face Qt made up for a fallback has no family.
QByteArray postScriptName(const QRawFont &raw)
{
    const QByteArray names = raw.fontTable("name");
    // Name 1 is the family and name 2 the style, joined as "Family-Bold". The PostScript name, 6,
    // is read only when both are empty.
    QString full = nameRecord(names, 1);
    const QString style = nameRecord(names, 2);
    if (!style.isEmpty())
        full += QLatin1Char('-') + style;
    if (full.isEmpty())
        full = nameRecord(names, 6);
    QByteArray name;
    for (QChar c : full) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            name.append(char(c.unicode()));
    }
    return name.isEmpty() ? QByteArrayLiteral("Font") : name;
}

// A map entry holds a short text of whole characters.
constexpr qsizetype kLongestMappedText = 32;

bool mappable(QStringView text)
{
    if (text.isEmpty() || text.size() > kLongestMappedText)
        return false;
    // A high and low surrogate in sequence pass as one character; half a pair alone is refused, as
    // it is no valid UTF-16.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

PdfFont::PdfFont(const QRawFont &raw) : m_raw(raw), m_postScriptName(postScriptName(raw))
{
    m_head = raw.fontTable("head");
    m_hhea = raw.fontTable("hhea");
    m_hmtx = raw.fontTable("hmtx");
    m_loca = raw.fontTable("loca");
    m_glyf = raw.fontTable("glyf");
    m_maxp = raw.fontTable("maxp");
    // The sizes cover the fields read later. A face without glyf and loca, such as one with CFF
    // outlines, stops here with empty arrays, so claim() refuses each glyph and use() returns 0.
    m_embeddable = m_head.size() >= 54 && m_hhea.size() >= 36 && !m_hmtx.isEmpty() && !m_loca.isEmpty()
        && !m_glyf.isEmpty() && m_maxp.size() >= 6;
    if (!m_embeddable)
        return;
    // The lower bound keeps the divisions by this value away from zero.
    m_unitsPerEm = qMax<int>(16, u16(m_head, 18));
    m_longLoca = s16(m_head, 50) == 1;
    m_numGlyphs = u16(m_maxp, 4);
    m_numberOfHMetrics = qMax<int>(1, u16(m_hhea, 34));
    // A glyph ends where the next one starts, so loca has one entry more than there are glyphs;
    // the count is cut to what the table really covers.
    const qsizetype locaEntries = m_loca.size() / (m_longLoca ? 4 : 2);
    m_numGlyphs = int(qMin<qsizetype>(m_numGlyphs, locaEntries - 1));
    // Full metrics take 4 bytes each, and only those that a glyph number can reach need to be
    // present.
    m_embeddable = m_numGlyphs > 0 && m_hmtx.size() >= 4 * qsizetype(qMin(m_numberOfHMetrics, m_numGlyphs));
    m_used.assign(size_t(qMax(0, m_numGlyphs)), false);
    m_claimed.assign(m_used.size(), false);
    m_texts.resize(m_used.size());
}

void PdfFont::place(int objectNumber, const QByteArray &resourceName)
{
    // The number is also the source of the subset tag in write().
    m_object = objectNumber;
    m_resource = resourceName;
}

bool PdfFont::claim(quint32 glyph, QStringView text)
{
    if (glyph >= m_used.size())
        return false;
    // The text map holds one text per glyph, so the first claim wins and a later one succeeds only
    // with the same text.
    if (m_claimed[glyph])
        return m_texts[glyph] == text;
    if (!mappable(text))
        return false;
    m_claimed[glyph] = true;
    m_texts[glyph] = text.toString();
    return true;
}

double PdfFont::use(quint32 glyph)
{
    if (glyph >= m_used.size())
        return 0;
    m_used[glyph] = true;
    // Glyphs past the last full metric share its advance: with 3 metrics, glyph 7 reads entry 2.
    const int metric = qMin<int>(int(glyph), m_numberOfHMetrics - 1);
    // As written into the font's width table: whole thousandths.
    return qRound(u16(m_hmtx, qsizetype(metric) * 4) * 1000.0 / m_unitsPerEm);
}

// The face with every glyph the document does not show emptied: glyph
// indexes stay as they are, so the content streams need no renumbering.
QByteArray PdfFont::subset() const
{
    // Gives a glyph's start and end in glyf; equal values mean an empty glyph, such as a space.
    // Short offsets are stored halved, hence the doubling.
    auto glyphRange = [this](int g) -> std::pair<quint32, quint32> {
        if (m_longLoca)
            return {u32(m_loca, g * 4), u32(m_loca, g * 4 + 4)};
        return {u16(m_loca, g * 2) * 2u, u16(m_loca, g * 2 + 2) * 2u};
    };
    std::vector<bool> keep = m_used;
    // Glyph 0 is the face's missing-glyph shape and stays even when unused.
    keep[0] = true;
    // Composite glyphs are drawn from other glyphs: keep those too.
    std::vector<int> pending;
    for (int g = 0; g < m_numGlyphs; ++g) {
        if (keep[size_t(g)])
            pending.push_back(g);
    }
    // A component may itself be composite, so it joins the queue. It is marked before it is
    // pushed, so no glyph is queued twice and circular references come to an end.
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        const auto [start, end] = glyphRange(g);
        // A negative contour count marks a composite glyph; simple, empty and out-of-range ones
        // have no components to follow.
        if (end <= start || end > quint32(m_glyf.size()) || s16(m_glyf, start) >= 0)
            continue;
        // Skips the glyph header: the contour count and the four bounding box values, two bytes
        // each.
        qsizetype at = start + 10;
        for (;;) {
            const quint16 flags = u16(m_glyf, at);
            const quint16 component = u16(m_glyf, at + 2);
            if (component < m_numGlyphs && !keep[component]) {
                keep[component] = true;
                pending.push_back(component);
            }
            // The flags decide the record's length: arguments as words or bytes, then one scale,
            // two scales or a 2x2 matrix. With words and one scale, the step is 4 + 4 + 2 = 10
            // bytes.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            // Bit 0x0020 announces another component; the end check stops a damaged glyph from
            // running on into its neighbour.
            if (!(flags & 0x0020) || at >= end)
                break;
        }
    }

    QByteArray glyf;
    QByteArray loca;
    for (int g = 0; g < m_numGlyphs; ++g) {
        // Written for dropped glyphs too: their entry equals the next one, which makes them empty
        // without shifting any index.
        put32(loca, quint32(glyf.size()));
        const auto [start, end] = glyphRange(g);
        if (keep[size_t(g)] && end > start && end <= quint32(m_glyf.size())) {
            glyf.append(m_glyf.constData() + start, end - start);
            while (glyf.size() % 4)
                glyf.append('\0');
        }
    }
    // The closing entry gives the last glyph its end.
    put32(loca, quint32(glyf.size()));

    QByteArray head = m_head;
    // The field must be zero while the checksums are taken, because the format defines them that
    // way.
    head[8] = head[9] = head[10] = head[11] = 0; // checksum adjustment, set below
    // loca was rebuilt with 32-bit offsets even if the source used short ones, so the format field
    // has to follow.
    head[50] = 0;
    head[51] = 1; // long offsets

    struct Table {
        const char *tag;
        QByteArray data;
    };
    // The directory must be sorted by tag, and this list is already in that order. The cvt, fpgm
    // and prep tables serve hinting and may be absent.
    std::vector<Table> tables{{"cvt ", m_raw.fontTable("cvt ")}, {"fpgm", m_raw.fontTable("fpgm")},
                              {"glyf", glyf}, {"head", head}, {"hhea", m_hhea}, {"hmtx", m_hmtx},
                              {"loca", loca}, {"maxp", m_maxp}, {"prep", m_raw.fontTable("prep")}};
    std::erase_if(tables, [](const Table &t) { return t.data.isEmpty(); });

    const quint16 count = quint16(tables.size());
    quint16 power = 1;
    quint16 log2 = 0;
    // Finds the largest power of two within the table count for the directory's search fields: 9
    // tables give 8, log2 3, a range of 128 and a shift of 16.
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, count);
    put16(out, quint16(power * 16));
    put16(out, log2);
    put16(out, quint16(count * 16 - power * 16));
    // Table data starts after the 12-byte header and 16 bytes per directory entry, at 156 for 9
    // tables.
    quint32 offset = 12 + 16u * count;
    QByteArray bodies;
    qsizetype headAt = 0;
    for (const Table &t : tables) {
        out.append(t.tag, 4);
        put32(out, checksum(t.data));
        put32(out, offset + quint32(bodies.size()));
        // The length leaves out the padding added below, which only aligns the next table.
        put32(out, quint32(t.data.size()));
        if (qstrcmp(t.tag, "head") == 0)
            headAt = offset + bodies.size();
        bodies += t.data;
        while (bodies.size() % 4)
            bodies.append('\0');
    }
    out += bodies;
    // The format wants the whole file to sum to 0xB1B0AFBA once this field is filled in, so the
    // sum is taken last, over the finished bytes.
    const quint32 adjustment = 0xB1B0AFBAu - checksum(out);
    qToBigEndian<quint32>(adjustment, out.data() + headAt + 8);
    return out;
}

QByteArray PdfFont::toUnicode() const
{
    QByteArray entries;
    int inBlock = 0;
    QByteArray out = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                     "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    // A block states its entry count first, so entries are held back until the block is complete.
    // With 250 glyphs the blocks hold 100, 100 and 50.
    auto close = [&] {
        if (inBlock == 0)
            return;
        out += QByteArray::number(inBlock) + " beginbfchar\n" + entries + "endbfchar\n";
        entries.clear();
        inBlock = 0;
    };
    for (size_t g = 0; g < m_used.size(); ++g) {
        // A glyph that was shown but never claimed has no text to map and is left out.
        if (!m_used[g] || !m_claimed[g])
            continue;
        // UTF-16BE: a character outside the BMP is its two halves together.
        entries += '<' + hex4(quint32(g)) + "><";
        for (QChar c : m_texts[g])
            entries += hex4(c.unicode());
        entries += ">\n";
        // The CMap format allows at most 100 entries in a block.
        if (++inBlock == 100)
            close();
    }
    close();
    out += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return out;
}

QByteArray PdfFont::widths() const
{
    QByteArray out = "[";
    // Each shown glyph gets an array of its own, such as "36[556]"; the others are not listed
    // because no text uses them.
    for (size_t g = 0; g < m_used.size(); ++g) {
        if (!m_used[g])
            continue;
        const int metric = qMin<int>(int(g), m_numberOfHMetrics - 1);
        out += QByteArray::number(qulonglong(g)) + '[';
        // Must round exactly as use() does, or the advances given to callers would drift from
        // those a reader applies. An advance of 1139 at 2048 units per em gives 556.
        out += QByteArray::number(qRound(u16(m_hmtx, qsizetype(metric) * 4) * 1000.0 / m_unitsPerEm));
        out += ']';
    }
    out += ']';
    return out;
}

void PdfFont::write(PdfFile &file) const
{
    // Converts font units to thousandths of an em, the unit of the descriptor.
    auto scaled = [this](int v) {
        QByteArray out;
        PdfFile::appendNumber(out, v * 1000.0 / m_unitsPerEm, 6);
        return out;
    };
    // A subset's name starts with six capitals of its own.
    QByteArray tag;
    // Writes the object number in base 26, lowest digit first: 30 gives "EBAAAA". Fonts with
    // different object numbers thus get different tags.
    for (int i = 0, n = m_object; i < 6; ++i, n /= 26)
        tag.append(char('A' + n % 26));
    const QByteArray baseFont = tag + '+' + m_postScriptName;

    // All four numbers are reserved up front because the objects refer to ones written after them.
    const int cidFont = file.reserve();
    const int descriptor = file.reserve();
    const int fontFile = file.reserve();
    const int cmap = file.reserve();

    file.beginObject(m_object);
    // Identity-H together with the identity CIDToGIDMap makes each two-byte code in a content
    // stream the glyph index itself.
    file.write("<</Type/Font/Subtype/Type0/BaseFont/" + baseFont + "/Encoding/Identity-H/DescendantFonts["
               + QByteArray::number(cidFont) + " 0 R]/ToUnicode " + QByteArray::number(cmap) + " 0 R>>");
    file.endObject();

    file.beginObject(cidFont);
    file.write("<</Type/Font/Subtype/CIDFontType2/BaseFont/" + baseFont
               + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor "
               + QByteArray::number(descriptor) + " 0 R/CIDToGIDMap/Identity/W " + widths() + ">>");
    file.endObject();

    const int ascent = s16(m_hhea, 4);
    const int descent = s16(m_hhea, 6);
    const bool bold = m_raw.weight() >= QFont::DemiBold;
    const bool italic = m_raw.style() != QFont::StyleNormal;
    file.beginObject(descriptor);
    // Flag 4 marks the font as symbolic and 64 as italic. The slant and stem width are fixed
    // values chosen by style and weight, not measured, and the cap height takes the ascent.
    file.write("<</Type/FontDescriptor/FontName/" + baseFont + "/Flags " + QByteArray::number(4 | (italic ? 64 : 0))
               + "/FontBBox[" + scaled(s16(m_head, 36)) + ' ' + scaled(s16(m_head, 38)) + ' '
               + scaled(s16(m_head, 40)) + ' ' + scaled(s16(m_head, 42)) + "]/ItalicAngle "
               + (italic ? "-12" : "0") + "/Ascent " + scaled(ascent) + "/Descent " + scaled(descent)
               + "/CapHeight " + scaled(ascent) + "/StemV " + (bold ? "120" : "80") + "/FontFile2 "
               + QByteArray::number(fontFile) + " 0 R>>");
    file.endObject();

    // Built before the stream is written because Length1 states the size of the font program
    // before compression.
    const QByteArray program = subset();
    file.writeStream(fontFile, "/Length1 " + QByteArray::number(program.size()), program);
    file.writeStream(cmap, QByteArray(), toUnicode());
}

} // namespace consumo
