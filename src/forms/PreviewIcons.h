#pragma once

#include <QIcon>

namespace consumo {

// Icons of the preview's tool bar that the style has none for, drawn at the
// tool bar's icon size in the colours of the style's own (a white sheet with
// a dark edge, a coloured mark), so they look enabled and line up with them.
class PreviewIcons {
public:
    static QIcon exportFile();    // a sheet with an arrow leaving it
    static QIcon continuous();    // sheets one after the other
    static QIcon twoPages();      // two sheets side by side
};

} // namespace consumo
