/*
 * Collects the text of a page's text items in item order, skipping rules and images.
 */
#include "engine/Page.h"

#include <QStringList>

namespace consumo {

QStringList Page::texts() const
{
    QStringList result;
    for (const PageItem &item : items) {
        if (item.kind == PageItem::Kind::Text)
            result << item.text;
    }
    return result;
}

} // namespace consumo
