#pragma once

#include "engine/LayoutBand.h"

namespace consumo {

// A break group: a new group starts whenever the break field's value changes
// from one row to the next.
struct LayoutGroup {
    QString name;
    QString breakField;
    LayoutBand header;
    LayoutBand footer;
    bool reprintHeader = true;  // header again at the top of a page the group continues on
    bool keepTogether = false;  // start on a new page when the whole group fits on one
};

} // namespace consumo
