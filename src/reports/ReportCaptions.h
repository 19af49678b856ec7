#pragma once

#include "reports/ReportFilter.h"

#include <QString>

namespace consumo {

// The texts the run and the print handlers write into the layouts' header.
class ReportCaptions {
public:
    static QString valueBasis(const ReportFilter &filter);   // "Custo médio" / "Última compra"
    static QString code(const CodeFilter &code);             // "(7) - Fixadores"
    static QString items(const ReportFilter &filter);        // "Estoque", "Aplicação Direta"...
    // The warehouse line: ") -" between code and name, ") " in ppReport_OF.
    static QString warehouse(const CodeFilter &warehouse, const QString &layout);
    static QString user(const QString &login) { return QStringLiteral("Usuário: ") + login; }
    static QString commitment(bool planoContaUnificado);
    static QString allCostObjects() { return QStringLiteral("(0) - <Todos>"); }
};

} // namespace consumo
