/*
 * Writes a report's statement as a PREPARE and EXECUTE script with the parameters of one run. of()
 * opens a session, makes it read-only, has the run bind its statement and passes that to
 * describe(), which numbers the parameters and turns each into a type and a literal.
 */
#include "cli/StatementListing.h"

#include "cli/BatchSession.h"
#include "data/NamedParameters.h"
#include "data/Query.h"
#include "data/ServerDateText.h"
#include "reports/ReportRun.h"

namespace consumo {

namespace {

// A parameter as the data layer sends it: the type it names (untyped text and
// nulls leave it to the server) and the value's text, or no text for null.
struct SentValue {
    QString type;
    std::optional<QString> text;
};

// Chooses the type by the parameter's kind; a null or unbound one has no text, which literal()
// turns into NULL.
SentValue sentValue(const Param &p)
{
    const QVariant &v = p.value();
    switch (p.kind()) {
    case Param::Kind::Float:
        // 17 significant digits are enough for a double to be read back exactly.
        return {QStringLiteral("float8"), QString::number(v.toDouble(), 'g', 17)};
    case Param::Kind::Integer:
        // An unsigned 64-bit value can exceed the range of int8, so it goes as numeric.
        if (v.typeId() == QMetaType::ULongLong)
            return {QStringLiteral("numeric"), QString::number(v.toULongLong())};
        return {QStringLiteral("int8"), QString::number(v.toLongLong())};
    case Param::Kind::Text:
        // PostgreSQL infers the type of a parameter declared unknown from its use in the
        // statement.
        return {QStringLiteral("unknown"), v.toString()};
    case Param::Kind::Date:
        return {QStringLiteral("date"), QString::fromLatin1(ServerDateText::isoDate(v.toDate()))};
    case Param::Kind::DateTime: {
        const QDateTime dt = v.toDateTime();
        return {QStringLiteral("timestamp"), QString::fromLatin1(ServerDateText::isoTimestamp(dt.date(), dt.time()))};
    }
    case Param::Kind::Null:
    case Param::Kind::Unbound:
        break;
    }
    return {QStringLiteral("unknown"), std::nullopt};
}

QString literal(const std::optional<QString> &text)
{
    if (!text)
        return QStringLiteral("NULL");
    QString quoted = *text;
    // Quotes are doubled inside the literal: D'Oeste becomes 'D''Oeste'.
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
    // The position in the parsed names gives the number, so index 0 is $1; types and values are
    // gathered in that same order for the two lists below.
    for (qsizetype i = 0; i < sent.names.size(); ++i) {
        const SentValue value = sentValue(query.paramByName(sent.names.at(i)));
        types << value.type;
        values << literal(value.text);
        out += QStringLiteral("--   $%1 %2 %3 %4\n").arg(i + 1).arg(sent.names.at(i), value.type, values.last());
    }
    // One arg() call with all the texts: a "%1" inside the SQL or a value is not taken for a
    // placeholder, as it would be in chained calls.
    out += QStringLiteral("PREPARE %1 (%2) AS\n%3\n;\nEXECUTE %1 (%4);\n")
               .arg(preparedName(), types.join(QStringLiteral(", ")), sent.text, values.join(QStringLiteral(", ")));
    return out;
}

QString StatementListing::of(const BatchOptions &options)
{
    // Declared first, so it is destroyed after the query and the run.
    BatchSession session(options.connection, options.filter.company);
    // Nothing this run sends may write; the list is validated by reading only.
    Query readOnly;
    // The setting applies to the transactions that follow in the session, so it is sent before the
    // run does anything.
    readOnly.setSql(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    readOnly.execSQL();

    const ReportFilter filter = options.filter;
    ReportRun run({[filter] { return filter; }, [] { return false; }, nullptr});
    Query &statement = run.bindWithoutWriting();
    // Read after the binding above; a detailed report adds a suffix to the name.
    const QString name = run.lastChoice().query + (filter.details ? QStringLiteral("Detalhe") : QString());
    const QString listing =
        QStringLiteral("-- A lista de objetos de custo vai como parâmetro, como numa sessão somente leitura; "
                       "nada foi gravado no banco.\n")
        + describe(name, statement);
    // The statement is a reference obtained from the run, so the listing is built in full before
    // the run is closed.
    run.close();
    return listing;
}

} // namespace consumo
