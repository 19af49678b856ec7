#pragma once

#include "data/Query.h"
#include "search/SearchResultModel.h"

#include <QVariantList>
#include <functional>

namespace consumo {

// What the first-generation search does, without a window: the caller's own
// statement with its :WordSearch parameter bound from a pattern, the title
// sort with its fallback, and the values of the confirmed row.
class PatternSearch {
public:
    enum class Mode { Conteudo, IniciadoPor, FinalizadoPor };

    PatternSearch();

    consumo::Query &query() { return m_query; }
    const consumo::Query &query() const { return m_query; }
    SearchResultModel &model() { return m_model; }

    // Letters a to z in capitals, trimmed, with % placed by the mode; a
    // typed backslash stands for itself.
    static QString pattern(const QString &text, Mode mode);

    void bindWordSearch(const QString &text, Mode mode);
    void reopen();
    void close();

    // Sorts by a title. When the server rejects the new statement, onError is
    // called, the previous statement comes back and is opened again; returns
    // false then.
    bool sortBy(const QString &column, const std::function<void()> &onError);

    // Takes the row as confirmed: the value of the 1-based column, and every
    // column's value kept for results().
    QVariant confirm(int resultField, int viewRow);
    QVariant result(int index) const;   // 1-based; null beyond the row

private:
    consumo::Query m_query;
    SearchResultModel m_model;
    QVariantList m_results;
};

} // namespace consumo
