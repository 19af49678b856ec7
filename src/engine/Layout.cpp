/*
 * Walks a layout's bands in one fixed order, which both the element list and the search by name
 * rely on.
 */
#include "engine/Layout.h"

namespace consumo {

namespace {
QList<const LayoutBand *> bandsOf(const Layout &layout)
{
    QList<const LayoutBand *> bands{&layout.pageHeader};
    for (const LayoutGroup &g : layout.groups)
        bands << &g.header;
    bands << &layout.detail;
    // Footers run innermost first: groups A, B give headers A, B, the detail, then footers B, A.
    for (auto it = layout.groups.crbegin(); it != layout.groups.crend(); ++it)
        bands << &it->footer;
    bands << &layout.summary << &layout.pageFooter;
    return bands;
}
} // namespace

QList<const LayoutElement *> Layout::allElements() const
{
    QList<const LayoutElement *> result;
    for (const LayoutBand *band : bandsOf(*this)) {
        for (const LayoutElement &e : band->elements)
            result << &e;
    }
    return result;
}

const LayoutBand *Layout::findBand(const QString &bandName) const
{
    for (const LayoutBand *band : bandsOf(*this)) {
        // An unnamed band is never found, even when the name sought is empty.
        if (!band->name.isEmpty() && band->name.compare(bandName, Qt::CaseInsensitive) == 0)
            return band;
    }
    return nullptr;
}

} // namespace consumo
