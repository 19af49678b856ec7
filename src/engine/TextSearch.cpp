/*
 * Scans the text items of a page for a string and gives each match a rectangle in millimetres.
 * findAll does the scanning; findNext runs it page by page from the page of the previous hit and
 * returns the first match beyond that hit, so a caller walks the document by passing each hit back
 * in. Nothing is kept between calls.
 */
#include "engine/TextSearch.h"

#include "engine/TextMeasurer.h"

namespace consumo {

namespace {

QRectF matchRect(const PageItem &item, int offset, int length)
{
    // The line a match falls on is not worked out for wrapped text; the whole item stands for it.
    if (item.wordWrap)
        return item.rect;
    const qreal full = TextMeasurer::width(item.font, item.text);
    // Left is the default. A text 30 mm wide, centred in a box from 10 to 50, starts at 30 - 15 =
    // 15.
    qreal start = item.rect.left();
    if (item.alignment & Qt::AlignRight)
        start = item.rect.right() - full;
    else if (item.alignment & Qt::AlignHCenter)
        start = item.rect.center().x() - full / 2;
    const qreal left = start + TextMeasurer::width(item.font, item.text.left(offset));
    const qreal width = TextMeasurer::width(item.font, item.text.mid(offset, length));
    return QRectF(left, item.rect.top(), width, TextMeasurer::lineHeight(item.font));
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A whole word has no word character on either side of it inside the text.
bool standsAlone(const QString &text, qsizetype at, qsizetype length)
{
    return (at == 0 || !isWordChar(text.at(at - 1)))
        && (at + length >= text.size() || !isWordChar(text.at(at + length)));
}

} // namespace

QList<TextSearch::Hit> TextSearch::findAll(const Page &page, int pageIndex, const QString &text,
                                           const Options &options)
{
    QList<Hit> hits;
    if (text.isEmpty())
        return hits;
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < page.items.size(); ++i) {
        const PageItem &it = page.items.at(i);
        if (it.kind != PageItem::Kind::Text)
            continue;
        // Moving on by one character, not by the match's length, finds overlapping matches too:
        // "aa" in "aaa" gives offsets 0 and 1.
        for (qsizetype at = it.text.indexOf(text, 0, cs); at >= 0; at = it.text.indexOf(text, at + 1, cs)) {
            if (options.wholeWord && !standsAlone(it.text, at, text.size()))
                continue;
            hits.append(Hit{pageIndex, i, int(at), matchRect(it, int(at), int(text.size()))});
        }
    }
    return hits;
}

TextSearch::Hit TextSearch::findFirst(const PageDocument &document, const QString &text, const Options &options)
{
    return findNext(document, text, Hit{}, options);
}

TextSearch::Hit TextSearch::findNext(const PageDocument &document, const QString &text, const Hit &after,
                                     const Options &options)
{
    for (int page = after.isValid() ? after.page : 0; page < document.pageCount(); ++page) {
        for (const Hit &hit : findAll(document.pages.at(page), page, text, options)) {
            // The page of `after` is scanned again from its top, so hits up to and including
            // `after` are passed over.
            if (!after.isValid() || page > after.page || hit.item > after.item
                || (hit.item == after.item && hit.offset > after.offset))
                return hit;
        }
    }
    return {};
}

} // namespace consumo
