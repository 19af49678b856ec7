#pragma once

#include <QFont>
#include <QString>

namespace consumo {

// Text extents in millimetres, device independent (fonts are unhinted), so the
// page model measured once looks the same on screen, paper and PDF.
// Needs a QGuiApplication.
class TextMeasurer {
public:
    static qreal width(const QFont &font, const QString &text);
    static qreal lineHeight(const QFont &font);
    // Height of text broken at words into lines no wider than width; empty
    // lines are kept.
    static qreal wrappedHeight(const QFont &font, qreal width, const QString &text);
};

} // namespace consumo
