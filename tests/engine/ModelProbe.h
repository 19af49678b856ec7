#pragma once

#include "engine/LaidOutPage.h"
#include "engine/PageDocument.h"

#include <QStringList>

namespace consumo::test {

// Looks things up in a generated page model, for assertions.
class ModelProbe {
public:
    struct Placed {
        int page = -1; // 0-based
        const PageItem *item = nullptr;
    };

    explicit ModelProbe(const PageDocument &document) : m_doc(document) {}

    QList<Placed> named(const QString &elementName) const;
    QStringList textsNamed(const QString &elementName) const;
    QList<Placed> withText(const QString &text) const;
    QStringList pageTexts(int page) const;

    // The text of a PDF file as pdftotext reads it (layout mode).
    static QString pdfText(const QString &pdfPath);
    // Empty when the two pages are the same, item by item, outline included;
    // else what differs.
    static QString difference(const LaidOutPage &a, const Page &b, const OutlineNode &bOutline);

private:
    const PageDocument &m_doc;
};

} // namespace consumo::test
