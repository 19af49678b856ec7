#pragma once

#include "base/ModuleError.h"

namespace consumo {

// A run stopped on the user's filter: the caller shows the message with its
// icon (a window: message box, then SilentAbort; a batch program: the text and
// exit status 2). Nothing of it is a failure of the database or the engine.
class ReportStop : public ModuleError {
public:
    enum class Icon { Information, Error };
    enum class Focus { None, CostObjects };   // where the form puts the focus afterwards

    explicit ReportStop(const QString &message, Icon icon = Icon::Information, Focus focus = Focus::None)
        : ModuleError(message), m_icon(icon), m_focus(focus) {}

    Icon icon() const noexcept { return m_icon; }
    Focus focus() const noexcept { return m_focus; }

private:
    Icon m_icon;
    Focus m_focus;
};

} // namespace consumo
