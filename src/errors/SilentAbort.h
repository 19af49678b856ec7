#pragma once

#include <exception>

namespace consumo {

// Stops the current action without any message, as the original platform's
// silent abort did. The exception boundary swallows it.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "SilentAbort"; }
};

} // namespace consumo
