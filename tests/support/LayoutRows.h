#pragma once

#include "engine/MemoryRowSource.h"

namespace consumo::test {

// The columns of the report statements' results, in their order.
const QStringList &reportColumns();

// Rows shaped like the report statements' results, for any of the ten
// layouts: in the order of the layout's groups, with groups of uneven sizes
// (from one row to several pages), negative amounts and long names.
// The same count and seed give the same rows.
MemoryRowSource layoutRows(const QString &layout, int count, quint32 seed = 1);

// The ten layouts, family side first.
QStringList layoutNames();

} // namespace consumo::test
