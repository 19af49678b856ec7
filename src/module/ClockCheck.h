#pragma once

#include <QDateTime>

namespace consumo {

// The report opens only when the workstation's clock is within 0.125 day
// (3 hours) of the server's, both limits included.
bool clocksAgree(const QDateTime &server, const QDateTime &local);

} // namespace consumo
