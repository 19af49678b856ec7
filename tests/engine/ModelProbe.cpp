/*
 * Searches a generated page model by element name or by text, and compares a single laid out page
 * with the page of a full document. The searches go through pages and items in document order and
 * return the page index with a pointer to the item. The comparison stops at the first difference
 * and describes it, so an empty string means equal.
 */
#include "ModelProbe.h"

#include "support/TestFiles.h"

namespace consumo::test {

namespace {

// Compares two outline trees node by node, in order. The child counts are compared first, so the
// loop can use one index for both lists.
bool sameOutline(const OutlineNode &a, const OutlineNode &b)
{
    if (a.title != b.title || a.page != b.page || a.top != b.top || a.level != b.level
        || a.children.size() != b.children.size())
        return false;
    for (int i = 0; i < a.children.size(); ++i) {
        if (!sameOutline(a.children.at(i), b.children.at(i)))
            return false;
    }
    return true;
}

} // namespace

QString ModelProbe::difference(const LaidOutPage &a, const Page &b, const OutlineNode &bOutline)
{
    if (a.page.number != b.number)
        return QStringLiteral("page number %1 against %2").arg(a.page.number).arg(b.number);
    // Equal counts are needed before the loop below, which reads both lists with the same index.
    if (a.page.items.size() != b.items.size())
        return QStringLiteral("page %1: %2 items against %3").arg(b.number).arg(a.page.items.size()).arg(b.items.size());
    for (int i = 0; i < b.items.size(); ++i) {
        const PageItem &x = a.page.items.at(i);
        const PageItem &y = b.items.at(i);
        // Rectangles and line widths are compared without a tolerance of the test's own.
        if (x.kind != y.kind || x.rect != y.rect || x.text != y.text || x.font != y.font
            || x.alignment != y.alignment || x.wordWrap != y.wordWrap || x.background != y.background
            || x.lineWidth != y.lineWidth || x.image != y.image
            || x.elementName != y.elementName)
            return QStringLiteral("page %1, item %2 (%3): \"%4\" against \"%5\"")
                .arg(b.number)
                .arg(i)
                .arg(y.elementName, x.text, y.text);
    }
    if (!sameOutline(a.outline, bOutline))
        return QStringLiteral("page %1: outline differs").arg(b.number);
    return {};
}

// The results point into the document's own items, so they are valid only while the document lives
// and its pages are not changed.
QList<ModelProbe::Placed> ModelProbe::named(const QString &elementName) const
{
    QList<Placed> result;
    for (int p = 0; p < m_doc.pageCount(); ++p) {
        for (const PageItem &item : m_doc.pages.at(p).items) {
            if (item.elementName == elementName)
                result.append(Placed{p, &item});
        }
    }
    return result;
}

QStringList ModelProbe::textsNamed(const QString &elementName) const
{
    QStringList result;
    for (const Placed &p : named(elementName))
        result << p.item->text;
    return result;
}

QList<ModelProbe::Placed> ModelProbe::withText(const QString &text) const
{
    QList<Placed> result;
    for (int p = 0; p < m_doc.pageCount(); ++p) {
        for (const PageItem &item : m_doc.pages.at(p).items) {
            // The whole text must match, and items of other kinds are skipped even if they carry
            // the same text.
            if (item.kind == PageItem::Kind::Text && item.text == text)
                result.append(Placed{p, &item});
        }
    }
    return result;
}

QStringList ModelProbe::pageTexts(int page) const
{
    // The index starts at 0 and is not checked here; the caller must keep it below the page count.
    return m_doc.pages.at(page).texts();
}

QString ModelProbe::pdfText(const QString &pdfPath)
{
    // The qualification is needed: a bare pdfText would find this member itself and recurse
    // without end.
    return test::pdfText(pdfPath);
}

} // namespace consumo::test
