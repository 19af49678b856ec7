#pragma once

#include "reports/ReportFilter.h"

#include <QString>

namespace consumo {

// Which statement, pipeline and layout a filter asks for, and the switches
// bound with them: the ten ways of the report.
struct ReportChoice {
    QString query;            // "Q_Relatorio" or "Q_RelatorioObjetoCusto"
    QString pipeline;         // "ppBDEPipeline1" or "ppBDEPipeline2"
    QString layout;           // one of the ten ppReport_ names
    bool detailed = false;    // the query runs its detailed text
    double tipo = 0;
    QString levelSwitch;      // "EXIBE_OBJETO" on the family side, "EXIBE_FAMILIA" on the other
    double levelSwitchValue = 0;
    double exibeMaterial = 0;
    QString costObjectLabel;  // the chosen layout's "Objetos de Custo:" value

    // With details on, the two level boxes are not read.
    static ReportChoice choose(const ReportFilter &filter);
};

} // namespace consumo
