/*
 * Sorts a caught failure into the exit code and message the program ends with, by rethrowing it
 * and letting the catch clauses pick by type. The first clause that matches wins, so
 * std::exception, which would take the standard library's failures too, has to stay last.
 */
#include "cli/ExitStatus.h"

#include "cli/UsageError.h"
#include "base/DatabaseError.h"
#include "base/FileWriteError.h"
#include "base/ProgrammingError.h"
#include "export/ExportError.h"
#include "reports/ReportStop.h"

namespace consumo {

ExitStatus ExitStatus::of(std::exception_ptr failure)
{
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const UsageError &e) {
        return {Refused, e.message()};
    } catch (const ReportStop &e) {
        return {Refused, e.message()};
    } catch (const DatabaseError &e) {
        return {DatabaseFailed, e.message()};
    } catch (const ProgrammingError &e) {
        return {ProgramFault, QStringLiteral("Erro interno do programa: %1").arg(e.message())};
    } catch (const FileWriteError &e) {
        return {OutputFailed, e.message()};
    } catch (const ExportError &e) {
        // Also rows that do not fit a spreadsheet: the file cannot be written.
        return {OutputFailed, e.message()};
    } catch (const std::exception &e) {
        return {Failed, exceptionMessage(e)};
    }
}

} // namespace consumo
