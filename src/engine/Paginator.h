#pragma once

#include "engine/PageDocument.h"

#include <QDateTime>

namespace consumo {

class Report;

// Lays a report's rows out into pages. No I/O and no drawing: the result is a
// page model that the renderers draw and the tests read.
class Paginator {
public:
    // `now` feeds the date and time variables. Band events are raised on the
    // report as their bands print.
    static PageDocument paginate(Report &report, const QDateTime &now);
};

} // namespace consumo
