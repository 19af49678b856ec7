#include "rows/ForwardQueryRowSource.h"

#include "data/ForwardQuery.h"

namespace consumo {

ForwardQueryRowSource::ForwardQueryRowSource(ForwardQuery &query)
    : WindowRowSource(
          [&query] {
              query.open();
              QStringList names;
              for (int c = 0; c < query.fieldCount(); ++c)
                  names << query.fieldName(c);
              return names;
          },
          [&query, first = true](QVariantList &values) mutable {
              // The first row is current as the query opens.
              if (!first)
                  query.next();
              first = false;
              if (query.eof())
                  return false;
              const int columns = query.fieldCount();
              values.reserve(columns);
              for (int c = 0; c < columns; ++c)
                  values.append(query.value(c));
              return true;
          })
{
}

} // namespace consumo
