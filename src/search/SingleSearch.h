#pragma once

#include "data/Query.h"
#include "search/SearchColumnList.h"
#include "search/SearchFilter.h"
#include "search/SearchResultModel.h"

#include <QVariant>
#include <QVector>

namespace consumo {

// What the single-select search dialogs do, without a window: the statement
// built around the caller's, the filter and sort lines, the search and the
// chosen value. The fifth generation hides row identifiers, sorts by a column
// the caller names and confirms a search that finds one row; the second does
// none of these and lists "Contendo" first.
class SingleSearch {
public:
    enum class Generation { Quinta, Segunda };

    explicit SingleSearch(Generation generation);

    Generation generation() const { return m_generation; }
    QStringList operators() const;

    consumo::Query &query() { return m_query; }
    const consumo::Query &query() const { return m_query; }
    SearchResultModel &model() { return m_model; }
    const QStringList &lines() const { return m_lines; }
    const QVariant &boundValue() const { return m_value; }

    // Builds the base statement (with the sort line when orderField is given)
    // and opens it, unfiltered.
    void open(const QString &sql, const QString &orderField = QString());
    void close();

    SearchColumnList columnList(int defaultField) const;
    // Grid positions that are never shown (row identifiers).
    QVector<int> hiddenPositions() const;

    // Replaces the filter line and reopens; the rows found, counted up to two.
    int search(const QString &column, const QString &operador, const QString &text, SearchCase caseOption);
    // Replaces the sort line and reopens; the filter stays.
    void sortBy(const QString &column);

    // Value of the 1-based column of a view row: null when there is no row;
    // fails when the query is closed (after a failed search).
    QVariant result(int resultField, int viewRow) const;

private:
    void reopen();

    Generation m_generation;
    consumo::Query m_query;
    SearchResultModel m_model;
    QStringList m_lines;
    QVariant m_value;
    bool m_filtered = false;
};

} // namespace consumo
