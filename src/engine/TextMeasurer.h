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

    // A single line made to fit a box `width` wide without losing its
    // beginning: the font shrinks (never below `floorPoints`, nor grows), and
    // only where that is not enough is the end cut off with "…".
    struct Line {
        QFont font;
        QString text;
    };
    static Line fitLine(const QFont &font, const QString &text, qreal width, qreal floorPoints);
};

} // namespace consumo
