/*
 * Builds a WHERE line and its bound value from a column, an operator entry, the typed text and a
 * case option. filterLine is the full path: caseValue folds the text, predicado turns it into a
 * comparison, and columnExpression applies the same folding to the column in SQL. Both sides must
 * use one case option, or matching rows would be missed.
 */
#include "search/SearchFilter.h"

namespace consumo {

namespace {
// These strings are both the entries offered in the lists and the keys compared in predicado, so
// the two uses change together.
const QString kIniciado = QStringLiteral("Iniciado");
const QString kFinalizado = QStringLiteral("Finalizado");
const QString kContendo = QStringLiteral("Contendo");

QStringList comparisonOperators()
{
    // Entries go into the SQL unchanged, so anything added here must be a valid operator.
    return {QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
}

// Differs from QString::trimmed: control characters such as 0x01 go too, while a no-break space
// (0xA0) stays.
bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }
} // namespace

QStringList SearchFilter::operatorsStartingWithIniciado()
{
    return QStringList{kIniciado, kFinalizado, kContendo} + comparisonOperators();
}

QStringList SearchFilter::operatorsStartingWithContendo()
{
    return QStringList{kContendo, kIniciado, kFinalizado} + comparisonOperators();
}

QString SearchFilter::trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    // The end > begin test stops an all-blank text at an empty result.
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString SearchFilter::likeText(const QString &text)
{
    QString escaped = text;
    // Typed a\b becomes a\\b, which LIKE reads as one literal backslash.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return escaped;
}

QString SearchFilter::quoteIdentifier(const QString &name)
{
    QString inner = name;
    // A column named a"b comes out as "a""b".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool SearchFilter::isLikeOperator(const QString &operador)
{
    return operador == kIniciado || operador == kFinalizado || operador == kContendo;
}

SearchComparison SearchFilter::predicado(const QString &operador, const QString &valor)
{
    const QString placeholder = QLatin1Char(':') + parameterName();
    const QString text = trimmed(valor);
    // Typed " ana " binds ana% here, %ana for kFinalizado and %ana% for kContendo. An empty text
    // leaves only wildcards, which match every non-null value.
    if (operador == kIniciado)
        return {QStringLiteral("LIKE ") + placeholder, QVariant(likeText(text) + QLatin1Char('%'))};
    if (operador == kFinalizado)
        return {QStringLiteral("LIKE ") + placeholder, QVariant(QLatin1Char('%') + likeText(text))};
    if (operador == kContendo)
        return {QStringLiteral("LIKE ") + placeholder,
                QVariant(QLatin1Char('%') + likeText(text) + QLatin1Char('%'))};
    // An empty box binds null, so a plain comparison with it finds nothing.
    const QVariant value = text.isEmpty() ? QVariant() : QVariant(text);
    if (comparisonOperators().contains(operador))
        return {operador + QLatin1Char(' ') + placeholder, value};
    // No entry selected: nothing of the caller's reaches the text, and the
    // server rejects the incomplete line.
    return {placeholder, value};
}

QString SearchFilter::columnExpression(const QString &column, SearchCase caseOption, bool likeOperator)
{
    const QString quoted = quoteIdentifier(column);
    // Upper, Lower and LIKE take text; a number or a date is compared through
    // its text, so a typed pattern works on any column type.
    const QString asText = quoted + QStringLiteral("::text");
    // With either folding, < and > also compare as text, so 10 comes before 9.
    switch (caseOption) {
    case SearchCase::Maiusculas:
        return QStringLiteral("UPPER(") + asText + QLatin1Char(')');
    case SearchCase::Minusculas:
        return QStringLiteral("LOWER(") + asText + QLatin1Char(')');
    case SearchCase::Identico:
        break;
    }
    // Without LIKE the bare column keeps its own type, so numbers and dates compare as such.
    return likeOperator ? asText : quoted;
}

QString SearchFilter::caseValue(const QString &text, SearchCase caseOption)
{
    switch (caseOption) {
    case SearchCase::Maiusculas:
        return text.toUpper();
    case SearchCase::Minusculas:
        return text.toLower();
    case SearchCase::Identico:
        break;
    }
    return text;
}

SearchComparison SearchFilter::filterLine(const QString &column, const QString &operador,
                                          const QString &text, SearchCase caseOption)
{
    // Column nome, Contendo, "Ana" and Maiusculas give WHERE UPPER("nome"::text) LIKE :WordSearch
    // with %ANA% bound.
    const SearchComparison cmp = predicado(operador, caseValue(text, caseOption));
    return {QStringLiteral("WHERE ") + columnExpression(column, caseOption, isLikeOperator(operador))
                + QLatin1Char(' ') + cmp.text,
            cmp.value};
}

} // namespace consumo
