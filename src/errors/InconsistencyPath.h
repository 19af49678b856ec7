#pragma once

#include <functional>
#include <memory>

namespace consumo {

class TF_ProcessarContabilizacaoInconsistencia;

// What a failure of the online accounting posting does instead of the error
// dialog: the server records the inconsistencies, the listing shows them
// (modally, or on standard error where no window can be shown; nothing for an
// empty list), and the server's list is cleared again. Once the form exists,
// the form is freed and the list cleared whatever happens; a failure is then
// passed on. A failure while recording leaves before anything is shown.
class InconsistencyPath {
public:
    using FormFactory = std::function<std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia>()>;

    // create: makes the listing form (by default a new one, no parent).
    static void run(const FormFactory &create = {});
};

} // namespace consumo
