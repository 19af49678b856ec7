#pragma once

#include "cli/BatchOptions.h"

#include <QString>

namespace consumo {

class Query;

// What --mostrar-sql prints: the report statement the run would send, whole
// and with its "$n" placeholders, and the parameters of this run, as a
// PREPARE and an EXECUTE that psql (or EXPLAIN EXECUTE) takes as they are.
// The run connects to validate the cost-object list, on a session it makes
// read-only, and binds the list as a parameter: nothing is written.
class StatementListing {
public:
    // Throws as the run does (UsageError, ReportStop, DatabaseError).
    static QString of(const BatchOptions &options);

    // The listing of a bound statement: a comment with its name and
    // parameters, then the PREPARE and the EXECUTE.
    static QString describe(const QString &name, Query &query);

    static QString preparedName() { return QStringLiteral("consumo_relatorio"); }
};

} // namespace consumo
