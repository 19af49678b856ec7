#pragma once

#include <QWidget>
#include <functional>

namespace consumo::test {

// Acts on the next modal dialog as a user would: once a modal widget is active,
// calls action with it (from the event loop the dialog runs). Gives up after
// timeoutMs so a test never hangs.
void whenModal(std::function<void(QWidget *dialog)> action, int timeoutMs = 5000);

} // namespace consumo::test
