#pragma once

#include "base/ModuleError.h"

namespace consumo {

// Options the program cannot run with (exit status 2): an unknown option, a
// value it cannot read, an output it cannot write in any format, a company
// the user may not choose.
class UsageError : public ModuleError {
public:
    using ModuleError::ModuleError;
};

} // namespace consumo
