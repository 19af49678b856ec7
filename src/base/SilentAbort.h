#pragma once

#include <exception>

namespace consumo {

// Stops the current action without any message, after the user was already
// told why. The exception boundary swallows it.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "SilentAbort"; }
};

} // namespace consumo
