#pragma once

#include <QStringList>

namespace consumo {

// The preview's zoom list: its items and what each asks of the viewer.
struct ZoomChoice {
    enum class Kind { None, PageWidth, WholePage, Percentage };

    Kind kind = Kind::None;
    int percentage = 0;

    static QStringList items();
    // Any text that is not an item changes nothing (Kind::None).
    static ZoomChoice fromText(const QString &text);
};

} // namespace consumo
