#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace consumo {

// How the typed text meets the search column: both upper-cased, both
// lower-cased, or as typed.
enum class SearchCase { Maiusculas, Minusculas, Identico };

// The comparison part of a filter line and the value bound to :WordSearch.
// The typed text only ever travels as that value.
struct SearchComparison {
    QString text;    // e.g. "LIKE :WordSearch"
    QVariant value;  // a string, or null for an empty text in a plain comparison
};

// Builds the filter line of the search dialogs. Only the nine known operator
// entries ever reach the statement's text; column names are always quoted.
class SearchFilter {
public:
    static QString parameterName() { return QStringLiteral("WordSearch"); }

    // Operator lists of the dialogs, in the order they show them.
    static QStringList operatorsStartingWithIniciado();  // fifth generation
    static QStringList operatorsStartingWithContendo();  // second generation

    // Without leading and trailing blanks and control characters.
    static QString trimmed(const QString &text);
    // Typed text inside a LIKE pattern: a backslash is LIKE's escape
    // character, so it is doubled to stand for itself; % and _ stay wildcards.
    static QString likeText(const QString &text);
    // "name" with inner double quotes doubled.
    static QString quoteIdentifier(const QString &name);
    static bool isLikeOperator(const QString &operador);

    static SearchComparison predicado(const QString &operador, const QString &valor);
    static QString columnExpression(const QString &column, SearchCase caseOption, bool likeOperator);
    static QString caseValue(const QString &text, SearchCase caseOption);

    // "WHERE <column expression> <comparison>" and the value to bind.
    static SearchComparison filterLine(const QString &column, const QString &operador,
                                       const QString &text, SearchCase caseOption);
};

} // namespace consumo
