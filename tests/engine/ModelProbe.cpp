#include "ModelProbe.h"

#include "support/TestFiles.h"

namespace consumo::test {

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
            if (item.kind == PageItem::Kind::Text && item.text == text)
                result.append(Placed{p, &item});
        }
    }
    return result;
}

QStringList ModelProbe::pageTexts(int page) const
{
    return m_doc.pages.at(page).texts();
}

QString ModelProbe::pdfText(const QString &pdfPath)
{
    return test::pdfText(pdfPath);
}

} // namespace consumo::test
