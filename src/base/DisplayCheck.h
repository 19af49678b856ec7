#pragma once

#include <QString>

namespace consumo {

// Whether the module may open a window that a person can answer. On a
// platform without a screen ("offscreen", "minimal") a modal window would wait
// forever for an answer nobody can give, so messages go to standard error
// instead. Without a widget application there is no window at all.
class DisplayCheck {
public:
    static bool canShowWindows();
    // Tests on the offscreen platform drive the windows as a user would.
    static void setWindowsOnAnyPlatform(bool on);
    static void writeToStandardError(const QString &text);
};

} // namespace consumo
