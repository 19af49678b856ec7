#include "ReportStatements.h"

#include "base/ModuleError.h"

#include <QFile>

namespace consumo {

QString reportStatement(const QString &name)
{
    QFile file(QStringLiteral(":/sql/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw ModuleError(QStringLiteral("Instrução SQL '%1' não encontrada.").arg(name));
    return QString::fromUtf8(file.readAll());
}

} // namespace consumo
