#include "engine/TextSearch.h"

#include "engine/TextMeasurer.h"

namespace consumo {

namespace {

QRectF matchRect(const PageItem &item, int offset, int length)
{
    if (item.wordWrap)
        return item.rect;
    const qreal full = TextMeasurer::width(item.font, item.text);
    qreal start = item.rect.left();
    if (item.alignment & Qt::AlignRight)
        start = item.rect.right() - full;
    else if (item.alignment & Qt::AlignHCenter)
        start = item.rect.center().x() - full / 2;
    const qreal left = start + TextMeasurer::width(item.font, item.text.left(offset));
    const qreal width = TextMeasurer::width(item.font, item.text.mid(offset, length));
    return QRectF(left, item.rect.top(), width, TextMeasurer::lineHeight(item.font));
}

} // namespace

TextSearch::Hit TextSearch::findFirst(const PageDocument &document, const QString &text)
{
    return findNext(document, text, Hit{});
}

TextSearch::Hit TextSearch::findNext(const PageDocument &document, const QString &text, const Hit &after)
{
    if (text.isEmpty())
        return {};
    int page = after.isValid() ? after.page : 0;
    int item = after.isValid() ? after.item : 0;
    int from = after.isValid() ? after.offset + 1 : 0;
    for (; page < document.pageCount(); ++page, item = 0, from = 0) {
        const QList<PageItem> &items = document.pages.at(page).items;
        for (; item < items.size(); ++item, from = 0) {
            const PageItem &it = items.at(item);
            if (it.kind != PageItem::Kind::Text)
                continue;
            const qsizetype at = it.text.indexOf(text, from, Qt::CaseInsensitive);
            if (at >= 0)
                return Hit{page, item, int(at), matchRect(it, int(at), int(text.size()))};
        }
    }
    return {};
}

} // namespace consumo
