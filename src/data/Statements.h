#pragma once

#include <QString>

namespace consumo {

// Text of one of the data layer's own statements, kept as data files under
// the resource prefix "/data-sql". Throws ModuleError when it is missing.
QString dataStatement(const QString &name);

class Query;
// Replaces the query's statement by that text, line by line.
void loadDataStatement(Query &query, const QString &name);

} // namespace consumo
