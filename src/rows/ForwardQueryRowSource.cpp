/*
 * Feeds a query to the window through two callbacks: one opens it and names its fields, the other
 * copies one row per call.
 */
#include "rows/ForwardQueryRowSource.h"

#include "data/ForwardQuery.h"

namespace consumo {

ForwardQueryRowSource::ForwardQueryRowSource(ForwardQuery &query)
    : WindowRowSource(
          [&query] {
              query.open();
              return query.fieldNames();
          },
          [&query](QVariantList &values) {
              if (!query.read())
                  return false;
              const int columns = query.fieldCount();
              // Values are appended, so the list must come in empty for column c to land at index
              // c.
              values.reserve(columns);
              for (int c = 0; c < columns; ++c)
                  values.append(query.value(c));
              return true;
          })
{
}

} // namespace consumo
