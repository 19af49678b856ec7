#pragma once

#include <functional>

namespace consumo {

// Keeps a toolbar action from starting again while it runs: the action may
// let waiting events through (printing does), and a second click arriving then
// ends in a silent abort.
class ClickGuard {
public:
    bool isBusy() const { return m_busy; }

    // Runs action; throws SilentAbort when one is already running. The guard is
    // free again afterwards, also when the action throws (the failure goes on).
    void run(const std::function<void()> &action);

private:
    bool m_busy = false;
};

} // namespace consumo
