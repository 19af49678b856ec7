#pragma once

#include "engine/LayoutGroup.h"

#include <QMarginsF>
#include <QSizeF>

namespace consumo {

// A banded page layout, read from a data file by LayoutReader.
struct Layout {
    QString name;
    QString title;              // document and print job name
    QString pipeline;           // name of the layout's own row source
    QSizeF paperSize{210, 297}; // mm, portrait
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};

    LayoutBand pageHeader;
    QList<LayoutGroup> groups;  // outermost first
    LayoutBand detail;
    LayoutBand summary;
    LayoutBand pageFooter;

    qreal printableWidth() const { return paperSize.width() - margins.left() - margins.right(); }
    // Every element of every band, e.g. to list the label names.
    QList<const LayoutElement *> allElements() const;
    const LayoutBand *findBand(const QString &bandName) const;
};

} // namespace consumo
