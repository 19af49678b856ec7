/*
 * Runs one round of the inconsistency listing: a statement fills the list, the form's model reads
 * it, and a second statement empties it. The form is freed before the emptying on both the normal
 * and the failing path.
 */
#include "errors/InconsistencyPath.h"

#include "base/DisplayCheck.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"

namespace consumo {

namespace {
void execStatement(const QString &name)
{
    Query q;
    loadDataStatement(q, name);
    q.execSQL();
}

void showListing(TF_ProcessarContabilizacaoInconsistencia &form)
{
    form.model().reopen();
    // An empty list skips only the showing; run still clears afterwards.
    if (form.model().rowCount() == 0)
        return;
    if (DisplayCheck::canShowWindows())
        form.exec();
    else
        DisplayCheck::writeToStandardError(form.windowTitle() + QLatin1Char('\n') + form.model().plainText());
}
} // namespace

void InconsistencyPath::run(const FormFactory &create)
{
    execStatement(QStringLiteral("grava_inconsistencia"));
    auto form = create ? create() : std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
    try {
        showListing(*form);
    } catch (...) {
        form.reset();
        try {
            execStatement(QStringLiteral("zera_inconsistencia"));
        } catch (...) {
            // The first failure is the one worth reporting.
        }
        // Rethrows the listing's failure, since the inner handler has already finished with its
        // own.
        throw;
    }
    form.reset();
    // Here nothing else has failed, so an error while clearing reaches the caller.
    execStatement(QStringLiteral("zera_inconsistencia"));
}

} // namespace consumo
