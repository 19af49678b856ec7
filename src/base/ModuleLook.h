#pragma once

#include <QFont>

class QWidget;

namespace consumo {

// The font of the module's windows. Their controls were placed for
// "MS Sans Serif" 8 pt, which Linux lacks; fontconfig's own fallback for it is
// far wider and cuts captions. Liberation Sans has Arial's metrics, which are
// close to that font's at the same size, so it stands in for it explicitly.
class ModuleLook {
public:
    static QString designedFamily() { return QStringLiteral("MS Sans Serif"); }
    static QString family() { return QStringLiteral("Liberation Sans"); }
    static constexpr int pointSize = 8;

    static QFont font();

    // Gives window the module's font; the designed family named anywhere in
    // its description resolves to the same family.
    static void apply(QWidget *window);
    // Draws the group frames of window with their top line through the middle
    // of the caption, as the controls inside them were placed for; the
    // platform's own frame starts under the caption and runs through the
    // first row of controls. Call once the window's controls exist.
    static void frameGroups(QWidget *window);
};

} // namespace consumo
