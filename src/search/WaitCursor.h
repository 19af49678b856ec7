#pragma once

namespace consumo {

// The database-wait pointer for as long as the object lives, failures included.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace consumo
