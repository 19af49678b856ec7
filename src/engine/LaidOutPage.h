#pragma once

#include "engine/OutlineNode.h"
#include "engine/Page.h"

namespace consumo {

// One page as the paginator hands it out: the page and its outline node
// (the page, with the groups that start on it).
struct LaidOutPage {
    Page page;
    OutlineNode outline;
};

} // namespace consumo
