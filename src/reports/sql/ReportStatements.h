#pragma once

#include <QString>

namespace consumo {

// Text of a report statement embedded as ":/sql/<name>.sql" (for example
// "Q_Relatorio", "q_Empresa"), with its fragments from "partes/" put in
// (see readStatement). Throws ModuleError when there is none.
QString reportStatement(const QString &name);

} // namespace consumo
