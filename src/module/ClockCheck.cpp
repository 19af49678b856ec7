/*
 * Compares two moments by their absolute distance, so either clock may be ahead.
 */
#include "module/ClockCheck.h"

#include <cstdlib>

namespace consumo {

bool clocksAgree(const QDateTime &server, const QDateTime &local)
{
    constexpr qint64 limitMs = 3LL * 60 * 60 * 1000;
    return std::llabs(server.msecsTo(local)) <= limitMs;
}

} // namespace consumo
