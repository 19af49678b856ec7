#pragma once

#include <QString>

namespace consumo {

// Text of a report statement embedded as ":/sql/<name>.sql" (for example
// "Q_Relatorio", "q_Empresa"). Throws ModuleError when there is none.
QString reportStatement(const QString &name);

} // namespace consumo
