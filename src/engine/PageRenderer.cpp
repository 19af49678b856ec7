/*
 * Turns a page's millimetre items into QPainter calls, on a caller's painter or on a white image
 * made here. The image path derives pixels per millimetre from the zoom and then shares the same
 * painting routine, which draws items in list order, so later ones cover earlier ones. Single-line
 * text goes through a glyph-run helper that lives for one paint call and keeps raw fonts sized for
 * that call's scale. Wrapped text, and text the helper refuses, goes through QPainter's own layout
 * with a rescaled font.
 */
#include "engine/PageRenderer.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QPen>
#include <deque>
#include <utility>

namespace consumo {

namespace {
constexpr qreal kScreenDpi = 96.0;
constexpr qreal kMmPerInch = 25.4;
constexpr qreal kPointsPerInch = 72.0;

// Single lines are drawn as glyph runs: a character-to-glyph lookup in the
// font is far cheaper than laying out every item again, and report text is
// plain Latin. Text the font cannot show falls back to the painter's layout.
class GlyphRuns {
public:
    explicit GlyphRuns(qreal pxPerMm) : m_pxPerMm(pxPerMm) {}

    // Fills run, width and ascent just before returning true; on false they are untouched and the
    // caller has to draw the text another way.
    bool shape(const QFont &font, const QString &text, QGlyphRun &run, qreal &width, qreal &ascent)
    {
        const QRawFont &raw = rawFont(font);
        if (!raw.isValid())
            return false;
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            // Glyph index 0 is the font's missing-glyph slot: one such character sends the whole
            // text to the painter's layout, white space excepted.
            if (glyphs.at(i) == 0 && !text.at(i).isSpace())
                return false;
        }
        const QList<QPointF> advances =
            raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        qreal x = 0;
        for (const QPointF &a : advances) {
            // Each glyph sits at the sum of the advances before it: advances 5, 6 and 4 give
            // positions 0, 5 and 11 and a width of 15.
            positions.append(QPointF(x, 0));
            x += a.x();
        }
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        width = x;
        ascent = raw.ascent();
        return true;
    }

private:
    // Found by font equality: a page uses a handful of fonts, and building
    // the font's text key for every item cost more than drawing it.
    const QRawFont &rawFont(const QFont &font)
    {
        for (const auto &[known, raw] : m_fonts) {
            if (known == font)
                return raw;
        }
        QRawFont raw = QRawFont::fromFont(font);
        // Points become device pixels here: 10 pt at 96 dpi (about 3.78 px per mm) is 10 / 72 *
        // 25.4 * 3.78, about 13.3 px.
        if (raw.isValid())
            raw.setPixelSize(font.pointSizeF() / kPointsPerInch * kMmPerInch * m_pxPerMm);
        // An invalid raw font is kept too, so a font that cannot be loaded is not tried again for
        // each item.
        m_fonts.emplace_back(font, raw);
        return m_fonts.back().second;
    }

    qreal m_pxPerMm;
    // rawFont() hands out references into this container; a deque keeps them valid when it grows
    // at the end, a vector would not.
    std::deque<std::pair<QFont, QRawFont>> m_fonts;
};
} // namespace

void PageRenderer::paint(QPainter &painter, const Page &page, qreal pxPerMm, const QPointF &origin)
{
    auto toDevice = [&](const QRectF &mm) {
        return QRectF(origin.x() + mm.left() * pxPerMm, origin.y() + mm.top() * pxPerMm,
                      mm.width() * pxPerMm, mm.height() * pxPerMm);
    };
    painter.save();
    painter.setPen(Qt::black);
    GlyphRuns glyphs(pxPerMm);
    // Text the painter lays out itself takes point sizes at the device's
    // resolution: scale fonts so that any zoom works on any device.
    const qreal deviceDpi = painter.device() ? painter.device()->logicalDpiY() : kScreenDpi;
    // Cancels the painter's own point-to-pixel conversion: 7.56 px per mm on a 96 dpi device gives
    // 7.56 * 25.4 / 96, about 2, so fonts double.
    const qreal fontScale = pxPerMm * kMmPerInch / deviceDpi;
    auto deviceFont = [fontScale](const QFont &font) {
        if (qFuzzyCompare(fontScale, 1.0))
            return font;
        QFont f(font);
        f.setPointSizeF(font.pointSizeF() * fontScale);
        return f;
    };
    for (const PageItem &item : page.items) {
        const QRectF r = toDevice(item.rect);
        switch (item.kind) {
        case PageItem::Kind::Rule: {
            QPen pen(Qt::black, item.lineWidth / kPointsPerInch * kMmPerInch * pxPerMm);
            // Flat caps end the rule exactly at the rectangle's sides; QPen's default square caps
            // would add half the line width at each end.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.setPen(Qt::black);
            break;
        }
        case PageItem::Kind::Image:
            painter.drawImage(r, item.image);
            break;
        case PageItem::Kind::Text: {
            if (item.background.isValid())
                painter.fillRect(r, item.background);
            if (item.wordWrap) {
                painter.setFont(deviceFont(item.font));
                painter.drawText(r, int(item.alignment) | Qt::AlignTop | Qt::TextWordWrap, item.text);
                break;
            }
            // One line: placed by hand, clipped only where it overflows its column.
            QGlyphRun run;
            qreal width = 0;
            qreal ascent = 0;
            if (!glyphs.shape(item.font, item.text, run, width, ascent)) {
                painter.setFont(deviceFont(item.font));
                painter.drawText(r, int(item.alignment) | Qt::AlignTop | Qt::TextSingleLine, item.text);
                break;
            }
            qreal x = r.left();
            if (item.alignment & Qt::AlignRight)
                x = r.right() - width;
            else if (item.alignment & Qt::AlignHCenter)
                x = r.center().x() - width / 2;
            // Glyph runs are placed by their baseline, while the item's rectangle gives the top of
            // the line, hence the ascent.
            const QPointF baseline(x, r.top() + ascent);
            // Half a device pixel of overflow is tolerated, so small rounding differences do not
            // switch clipping on: in a 100 px box, 100.4 is drawn freely and 101 is clipped.
            if (width <= r.width() + 0.5) {
                painter.drawGlyphRun(baseline, run);
            } else {
                painter.save();
                // Intersecting keeps a clip the caller has set; the inner save and restore limit
                // the narrower one to this item.
                painter.setClipRect(r, Qt::IntersectClip);
                painter.drawGlyphRun(baseline, run);
                painter.restore();
            }
            break;
        }
        }
    }
    painter.restore();
}

QImage PageRenderer::toImage(const PageDocument &document, int pageIndex, qreal zoom)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return {};
    return toImage(document.pages.at(pageIndex), document.paperSize, zoom);
}

QImage PageRenderer::toImage(const Page &page, const QSizeF &paperSize, qreal zoom)
{
    if (zoom <= 0)
        return {};
    const qreal pxPerMm = kScreenDpi * zoom / kMmPerInch;
    // Rounded up so the page's last partial pixel is kept: 210 x 297 mm at zoom 1 is 793.7 x
    // 1122.5, so 794 x 1123 pixels.
    const QSize size(qCeil(paperSize.width() * pxPerMm), qCeil(paperSize.height() * pxPerMm));
    QImage image(size, QImage::Format_RGB32);
    // The image's resolution follows the zoom, so paint() reads a matching device dpi and its font
    // scale comes out close to 1.
    image.setDotsPerMeterX(qRound(pxPerMm * 1000));
    image.setDotsPerMeterY(qRound(pxPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(painter, page, pxPerMm);
    return image;
}

} // namespace consumo
