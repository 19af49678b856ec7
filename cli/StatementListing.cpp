#include "cli/StatementListing.h"

#include "cli/BatchSession.h"
#include "data/NamedParameters.h"
#include "data/Query.h"
#include "reports/ReportRun.h"

namespace consumo {

namespace {

QString literal(const std::optional<QString> &text)
{
    if (!text)
        return QStringLiteral("NULL");
    QString quoted = *text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString StatementListing::describe(const QString &name, Query &query)
{
    const NamedParameters sent = NamedParameters::parse(query.sql());
    QStringList types;
    QStringList values;
    QString out = QStringLiteral("-- Instrução %1, como o servidor a recebe, com os parâmetros desta execução.\n"
                                 "-- Parâmetros (número, nome, tipo, valor enviado):\n")
                      .arg(name);
    for (qsizetype i = 0; i < sent.names.size(); ++i) {
        const Param::Sent value = query.paramByName(sent.names.at(i)).sent();
        types << QString::fromLatin1(value.typeName);
        values << literal(value.text);
        out += QStringLiteral("--   $%1 %2 %3 %4\n").arg(i + 1).arg(sent.names.at(i), types.last(), values.last());
    }
    out += QStringLiteral("PREPARE %1 (%2) AS\n%3\n;\nEXECUTE %1 (%4);\n")
               .arg(preparedName(), types.join(QStringLiteral(", ")), sent.text, values.join(QStringLiteral(", ")));
    return out;
}

QString StatementListing::of(const BatchOptions &options)
{
    BatchSession session(options.connection, options.filter.company);
    // Nothing this run sends may write; the list is validated by reading only.
    Query readOnly;
    readOnly.setSql(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    readOnly.execSQL();

    const ReportFilter filter = options.filter;
    ReportRun run({[filter] { return filter; }, [] { return false; }, nullptr});
    Query &statement = run.bindWithoutWriting();
    const QString name = run.lastChoice().query + (filter.details ? QStringLiteral("Detalhe") : QString());
    const QString listing =
        QStringLiteral("-- A lista de objetos de custo vai como parâmetro, como numa sessão somente leitura; "
                       "nada foi gravado no banco.\n")
        + describe(name, statement);
    run.close();
    return listing;
}

} // namespace consumo
