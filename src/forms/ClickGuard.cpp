/*
 * Runs one action at a time: a nested call throws before Release exists, so the outer flag stays
 * set.
 */
#include "forms/ClickGuard.h"

#include "base/SilentAbort.h"

namespace consumo {

void ClickGuard::run(const std::function<void()> &action)
{
    if (m_busy)
        throw SilentAbort();
    m_busy = true;
    struct Release {
        bool &busy;
        ~Release() { busy = false; }
    } release{m_busy};
    if (action)
        action();
}

} // namespace consumo
