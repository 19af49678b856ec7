/*
 * Brackets every opening and closing of a query with the model's beginRefresh and endRefresh. Both
 * reopen overloads share reopenWith and differ only in the load step.
 */
#include "search/SearchReload.h"

#include "data/Query.h"
#include "search/SearchFilter.h"
#include "search/SearchResultModel.h"

namespace consumo {

namespace {
template <typename Load>
void reopenWith(Query &query, SearchResultModel &model, Load load)
{
    model.beginRefresh();
    try {
        load();
        query.open();
    } catch (...) {
        // Closing comes before endRefresh so the model finishes on a closed query; the caller
        // still gets the exception.
        query.close();
        model.endRefresh();
        throw;
    }
    model.endRefresh();
}
} // namespace

void SearchReload::reopen(Query &query, SearchResultModel &model)
{
    reopenWith(query, model, [] {});
}

void SearchReload::reopen(Query &query, SearchResultModel &model, const QStringList &lines, bool filtered,
                          const QVariant &value)
{
    reopenWith(query, model, [&] {
        query.clearSql();
        for (const QString &line : lines)
            query.addLine(line);
        // Bound after the lines, whose text names the parameter.
        if (filtered)
            query.paramByName(SearchFilter::parameterName()).setValue(value);
    });
}

void SearchReload::close(Query &query, SearchResultModel &model)
{
    model.beginRefresh();
    query.close();
    model.endRefresh();
}

} // namespace consumo
