/*
 * Holds the table that ties each layout name to the names of its header, footer and commitment
 * items, and finds a row of it by layout. The table and the export headers are built on first use
 * and live until the program ends, so the references handed out stay valid.
 */
#include "reports/ReportLayoutLabels.h"

#include "base/ModuleError.h"

namespace consumo {

// Each row is filled by position, so its values must follow the order of the struct's fields. They
// are all strings, and a swapped pair would compile and send a text to the wrong item. The
// spelling differs between layouts, as in "LblFamilia2" and "lblFamilia3", so names can't be
// derived from a number. The closing {} pairs leave the commitment caption and its band empty.
const QList<ReportLayoutLabels> &ReportLayoutLabels::all()
{
    // layout, value basis, family, group, material, items, cost objects,
    // warehouse, user, image, commitment caption, its band
    static const QList<ReportLayoutLabels> layouts{
        {"ppReport_F", "ppLbl_ValorUnit0", "LblFamilia1", "LblGrupo1", "LblMaterial1", "LblMateriais1",
         "LblObjetosCusto1", "ppLabelAlmoxarifado1", "ppLabel79", "ppImage6", {}, {}},
        {"ppReport_FO", "LblValorUnitario2", "LblFamilia2", "LblGrupo2", "LblMaterial2", "LblMateriais2",
         "LblObjetoCusto2", "LblAlmoxarifado2", "ppLabel88", "ppImage7", {}, {}},
        {"ppReport_FM", "lblValorUnitario3", "lblFamilia3", "lblGrupo3", "lblMaterial3", "lblMateriais3",
         "lblObjetoCusto3", "lblAlmoxarifado3", "ppLabel101", "ppImage8", {}, {}},
        {"ppReport_FOM", "lblVAlorUnitario4", "lblFamilia4", "lblGrupo4", "lblMaterial4", "lblMateriais4",
         "lblObjetoCusto4", "lblAlmoxarifado4", "ppLabel8", "ppImage1", {}, {}},
        {"ppReport_FAnalitico", "lblValorUnitario9", "lblFamilia9", "lblGrupo9", "lblMaterial9", "lblMateriais9",
         "lblObjetoCusto9", "lblAlmoxarifado9", "ppLabel125", "ppImage9", "ppLabel156", "ppGroupHeaderBand11"},
        {"ppReport_O", "lblVAlorUnitario6", "lblFamilia6", "lblGrupo6", "lblMaterial6", "LblMateriais6",
         "lblObjetoCusto6", "lblAlmoxarifado6", "ppLabel67", "ppImage5", {}, {}},
        {"ppReport_OF", "lblVAlorUnitario7", "lblFamilia7", "lblGrupo7", "lblMaterial7", "lblMateriais7",
         "lblObjetoCusto7", "lblAlmoxarifado7", "ppLabel37", "ppImage3", {}, {}},
        {"ppReport_OM", "lblValorUnitario8", "lblFamilia8", "lblGrupo8", "lblMaterial8", "lblMateriais8",
         "lblObjetoCusto8", "lblAlmoxarifado8", "ppLabel52", "ppImage4", {}, {}},
        {"ppReport_OFM", "lblValorUnitario5", "lblFamilia5", "lblGrupo5", "lblMaterial5", "lblMateriais5",
         "lblObjetoCusto5", "lblAlmoxarifado5", "ppLabel22", "ppImage2", {}, {}},
        {"ppReport_OAnalitico", "lblVAlorUnitario10", "lblFamilia10", "lblGrupo10", "lblMaterial10",
         "LblMateriais10", "lblObjetoCusto10", "lblAlmoxarifado10", "ppLabel144", "ppImage10", "ppLabel157",
         "ppGroupHeaderBand14"},
    };
    return layouts;
}

const QHash<QString, QString> &ReportLayoutLabels::exportHeaders()
{
    // Keyed by field name, for columns whose heading the layout itself does not supply.
    static const QHash<QString, QString> headers{
        {QStringLiteral("P_DATA_INICIAL"), QStringLiteral("Data Inicial")},
        {QStringLiteral("P_DATA_FINAL"), QStringLiteral("Data Final")},
    };
    return headers;
}

const ReportLayoutLabels &ReportLayoutLabels::of(const QString &layout)
{
    // The loop variable refers to the stored row, not to a copy, which is what allows returning
    // it. The match is exact, case included, so a name composed in ReportChoice::choose needs an
    // identical entry in the table.
    for (const ReportLayoutLabels &l : all())
        if (l.layout == layout)
            return l;
    throw ModuleError(QStringLiteral("Relatório %1 desconhecido").arg(layout));
}

} // namespace consumo
