/*
 * Maps a filter to the query, pipeline, layout and switch values of one run. The summary picks the
 * side, and the detail flag or the two level boxes pick the layout on that side.
 */
#include "reports/ReportChoice.h"

#include "reports/ReportLayoutLabels.h"

namespace consumo {

ReportChoice ReportChoice::choose(const ReportFilter &filter)
{
    const bool familySide = filter.summary == ReportFilter::Summary::Family;
    ReportChoice c;
    c.query = familySide ? QStringLiteral("Q_Relatorio") : QStringLiteral("Q_RelatorioObjetoCusto");
    c.pipeline = familySide ? QStringLiteral("ppBDEPipeline1") : QStringLiteral("ppBDEPipeline2");
    c.levelSwitch = familySide ? QStringLiteral("EXIBE_OBJETO") : QStringLiteral("EXIBE_FAMILIA");
    c.detailed = filter.details;
    const QString side = familySide ? QStringLiteral("F") : QStringLiteral("O");
    const QString second = familySide ? QStringLiteral("O") : QStringLiteral("F");
    if (filter.details) {
        c.tipo = 1;
        c.levelSwitchValue = 1;
        c.exibeMaterial = 1;
        c.layout = QStringLiteral("ppReport_") + side + QStringLiteral("Analitico");
    } else {
        c.tipo = 0;
        c.levelSwitchValue = filter.showSecondLevel ? 1 : 0;
        c.exibeMaterial = filter.showMaterials ? 1 : 0;
        // Cost-object side with materials but no second level gives "ppReport_OM"; family side
        // with both gives "ppReport_FOM".
        c.layout = QStringLiteral("ppReport_") + side + (filter.showSecondLevel ? second : QString())
                   + (filter.showMaterials ? QStringLiteral("M") : QString());
    }
    // The layout name must be complete by now, since of() throws for a name missing from its
    // table.
    c.costObjectLabel = ReportLayoutLabels::of(c.layout).costObjects;
    return c;
}

} // namespace consumo
