#pragma once

#include <QStringList>
#include <QVariant>

namespace consumo {

class Query;
class SearchResultModel;

// Opening and closing a search's query with its grid model told around it.
class SearchReload {
public:
    // Opens the query as it stands; a failure leaves it closed.
    static void reopen(Query &query, SearchResultModel &model);
    // Loads lines into the query, binds the filter value when filtered, and
    // opens it; a failure leaves it closed.
    static void reopen(Query &query, SearchResultModel &model, const QStringList &lines, bool filtered,
                       const QVariant &value);
    static void close(Query &query, SearchResultModel &model);
};

} // namespace consumo
