#include "search/SearchStatement.h"

#include "base/ModuleError.h"
#include "data/Statements.h"
#include "search/SearchFilter.h"

namespace consumo {

namespace {
QStringList envelopeLines(SearchStatement::Envelope envelope)
{
    const QString path = envelope == SearchStatement::Envelope::Global
                             ? QStringLiteral(":/search/sql/pesquisa_global.sql")
                             : QStringLiteral(":/search/sql/pesquisa_relatorio.sql");
    return readStatement(path, QStringLiteral("Recurso não encontrado: %1").arg(path)).split(QLatin1Char('\n'));
}
} // namespace

QStringList SearchStatement::base(Envelope envelope, const QString &callerSql)
{
    QStringList lines = envelopeLines(envelope);
    const qsizetype at = lines.indexOf(QStringLiteral("{{instrucao}}"));
    if (at >= 0)
        lines[at] = callerSql;
    return lines;
}

qsizetype SearchStatement::lastLineContaining(const QStringList &lines, const QString &marker)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).contains(marker))
            return i;
    return -1;
}

void SearchStatement::replaceFilter(QStringList &lines, const QString &filterLine)
{
    const qsizetype where = lastLineContaining(lines, whereMarker());
    const qsizetype orderBy = lastLineContaining(lines, orderByMarker());
    if (where < 0 || orderBy < where)
        throw ModuleError(QStringLiteral("Instrução de pesquisa sem as marcas de filtro."));
    lines.remove(where, orderBy - where);
    lines.insert(where, whereMarker());
    lines.insert(where + 1, filterLine);
}

void SearchStatement::replaceSort(QStringList &lines, const QString &sortLine)
{
    const qsizetype orderBy = lastLineContaining(lines, orderByMarker());
    if (orderBy < 0)
        throw ModuleError(QStringLiteral("Instrução de pesquisa sem as marcas de filtro."));
    lines.resize(orderBy);
    lines.append(orderByMarker());
    if (!sortLine.isEmpty())
        lines.append(sortLine);
}

QString SearchStatement::sortLine(const QString &column)
{
    return QStringLiteral("ORDER BY ") + SearchFilter::quoteIdentifier(column);
}

} // namespace consumo
