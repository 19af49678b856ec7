#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <vector>

namespace consumo {

class PdfFile;

// One TrueType face embedded in a PDF as a composite font (glyph indexes as
// character codes), with only the glyphs the document shows kept in its
// outlines and a map back to their text so that it stays searchable.
class PdfFont {
public:
    // raw: the face at any size, a real font file (it has a 'head' table).
    explicit PdfFont(const QRawFont &raw);

    // False when the face has no TrueType outlines to embed.
    bool isEmbeddable() const { return m_embeddable; }
    int objectNumber() const { return m_object; }
    const QByteArray &resourceName() const { return m_resource; }
    // Where the font goes in the file; resourceName: "F1", "F2"...
    void place(int objectNumber, const QByteArray &resourceName);
    // The glyph's advance in thousandths of the font size; notes it as used.
    double use(quint32 glyph);
    // Makes text the glyph's text in the font's map when it has none yet.
    // False when the map cannot say it: the glyph already stands for another
    // text, or the text is too long for a map entry.
    bool claim(quint32 glyph, QStringView text);
    // The font's objects; call once, after the last page.
    void write(PdfFile &file) const;

private:
    QByteArray subset() const;
    QByteArray toUnicode() const;
    QByteArray widths() const;

    QRawFont m_raw;
    int m_object = 0;
    QByteArray m_resource;
    QByteArray m_postScriptName;
    bool m_embeddable = false;
    int m_unitsPerEm = 1000;
    int m_numGlyphs = 0;
    bool m_longLoca = false;
    QByteArray m_head, m_hhea, m_hmtx, m_loca, m_glyf, m_maxp;
    int m_numberOfHMetrics = 0;
    std::vector<bool> m_used;
    std::vector<bool> m_claimed;
    std::vector<QString> m_texts;
};

} // namespace consumo
