#pragma once

#include "base/ModuleError.h"

namespace consumo {

// A fault of the program itself, not of the server nor of the user's input: a
// parameter or a field the statement does not have, a parameter left without a
// value, a connection alias nobody registered. The boundary shows it as any
// other error; the batch program exits with a status of its own for it.
class ProgrammingError : public ModuleError {
public:
    using ModuleError::ModuleError;
};

} // namespace consumo
