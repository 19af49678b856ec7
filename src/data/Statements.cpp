#include "data/Statements.h"

#include "data/Query.h"
#include "base/ModuleError.h"

#include <QFile>

namespace consumo {

QString dataStatement(const QString &name)
{
    QFile f(QStringLiteral(":/data-sql/%1.sql").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        throw ModuleError(QStringLiteral("Comando SQL \"%1\" não encontrado.").arg(name));
    QString text = QString::fromUtf8(f.readAll());
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void loadDataStatement(Query &query, const QString &name) { query.setSql(dataStatement(name)); }

} // namespace consumo
