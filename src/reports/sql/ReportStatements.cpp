/*
 * Turns a bare statement name into its embedded resource path and not-found message for
 * readStatement.
 */
#include "ReportStatements.h"

#include "data/Statements.h"

namespace consumo {

QString reportStatement(const QString &name)
{
    return readStatement(QStringLiteral(":/sql/%1.sql").arg(name),
                         QStringLiteral("Instrução SQL '%1' não encontrada.").arg(name));
}

} // namespace consumo
