#pragma once

#include "search/pgStyle.h"

#include <QString>
#include <QVariant>

namespace consumo {

// Call parameters of the report filter search; back at these defaults after
// every call.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;      // 1-based; counted after SEL in multi-selection mode
    QVariant DefaultField = 2;     // 1-based, over the column list as shown
    QVariant DefaultOperator = 3;  // 1-based; 3 is "Contendo"
    QString nomeCampoAtivo;        // activity column, upper case; empty: none
    pgStyle Style = pgWordSearch;  // not consulted: the search panel is always shown
    bool utilizaMultiplasSelecao = false;
};

} // namespace consumo
