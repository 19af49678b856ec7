#pragma once

#include "engine/WindowRowSource.h"

namespace consumo {

class ForwardQuery;

// A query read forward as the report engine reads it: a window over its rows
// as they arrive, so a page stream holds about a page of them whatever the
// result's length. The query, bound, is opened when the engine first reads,
// after the print event (whose statements need the connection free); it is
// not owned and must outlive this object.
class ForwardQueryRowSource : public WindowRowSource {
public:
    explicit ForwardQueryRowSource(ForwardQuery &query);
};

} // namespace consumo
