#pragma once

#include "pdf/PdfFile.h"
#include "pdf/PdfFont.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QSizeF>
#include <deque>
#include <memory>
#include <string>

class QGlyphRun;

namespace consumo {

struct Page;
struct PageItem;

// Writes pages of the page model into a PDF: text as glyphs of embedded
// fonts (searchable and copyable), rules, backgrounds and images, placed as
// PageRenderer places them on any other device.
class PdfPageWriter {
public:
    PdfPageWriter(QIODevice &device, const QString &name, const QString &title, const QSizeF &paperSize);
    ~PdfPageWriter();
    PdfPageWriter(const PdfPageWriter &) = delete;
    PdfPageWriter &operator=(const PdfPageWriter &) = delete;

    void addPage(const Page &page);
    // Fonts, page tree and cross-references; throws if anything failed.
    void finish();

private:
    struct Face;
    struct Shaped;
    // Characters of the text that glyphs show together: a character, a
    // ligature, a shaped syllable, an emoji sequence.
    struct Cluster {
        int start = 0;
        int length = 0;
        int glyphs = 0;       // how many glyphs show it
        bool written = false; // its text is in the file already
    };

    Face &face(const QFont &font);
    // Null for a face with no outlines of its own to embed.
    PdfFont *pdfFont(const QRawFont &raw);
    const Shaped &shape(Face &face, const QString &text);
    void text(const PageItem &item);
    // text: the item's text with its line breaks as they show.
    void laidOutText(const PageItem &item, const QString &text);
    // textFont, textSize: the item's own face, for text that its glyphs'
    // face cannot carry.
    void glyphRun(const QGlyphRun &run, const QPointF &origin, const QString &text, const int *clusterOf,
                  PdfFont *textFont, qreal textSize);
    // clusterOf: each glyph's cluster in m_clusters (-1: none; -2 - c: one
    // of c's glyphs whose text another carries); null: glyph i shows
    // character i of text.
    void glyphs(PdfFont &font, qreal pixelSize, const QPointF &baseline, const quint32 *glyphs,
                const qreal *positions, qsizetype count, const QString &text, const int *clusterOf);
    void shapes(const QRawFont &raw, const QPointF &baseline, const QList<quint32> &glyphs,
                const QList<qreal> &positions, qsizetype start, qsizetype end, const QString &text,
                const int *clusterOf, PdfFont *textFont, qreal textSize);
    // boxes: an empty box for every glyph, whatever outlines the face has.
    void outlines(const QRawFont &raw, const QPointF &baseline, const quint32 *glyphs, const qreal *positions,
                  qsizetype count, qreal textSize, bool boxes);
    void invisibleText(PdfFont *font, qreal pixelSize, const QPointF &baseline, qreal width, const QString &text);
    void beginSpan(const QString &actualText);
    void rule(const PageItem &item);
    void image(const PageItem &item);
    void fill(const QRectF &rect, const QColor &color);
    void beginText();
    void endText();
    QRectF toDevice(const QRectF &mm) const;

    PdfFile m_file;
    QString m_title;
    QSizeF m_pointSize;
    int m_pagesObject = 0;
    int m_resourcesObject = 0;
    std::vector<int> m_pageObjects;
    std::deque<Face> m_faces;                          // by QFont, found by equality
    std::vector<std::unique_ptr<PdfFont>> m_fonts;     // one per face file
    QHash<QByteArray, PdfFont *> m_fontsByFace;        // null: not embeddable
    std::vector<std::pair<QRawFont, PdfFont *>> m_fontsByEngine;
    std::vector<Cluster> m_clusters;                   // of the text being written
    QHash<qint64, std::pair<QByteArray, int>> m_images; // cache key: resource name, object
    std::string m_content; // the page's contents, built up mostly a number or a glyph at a time
    bool m_inText = false;
    PdfFont *m_textFont = nullptr;
    qreal m_textSize = -1;
    qreal m_lineWidth = -1;
};

} // namespace consumo
