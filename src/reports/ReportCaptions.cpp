/*
 * Turns filter values into the Portuguese texts of the report header, each built from its
 * arguments alone.
 */
#include "reports/ReportCaptions.h"

namespace consumo {

QString ReportCaptions::valueBasis(const ReportFilter &filter)
{
    return filter.valueBasis == 0 ? QStringLiteral("Custo médio") : QStringLiteral("Última compra");
}

QString ReportCaptions::code(const CodeFilter &code)
{
    return QLatin1Char('(') + code.text + QStringLiteral(") - ") + code.description;
}

QString ReportCaptions::items(const ReportFilter &filter)
{
    // Without stock the two direct flags are not consulted; with stock, either one is enough for
    // the combined text.
    if (!filter.stock)
        return QStringLiteral("Aplicação Direta");
    if (filter.directMaterials || filter.directServices)
        return QStringLiteral("Estoque/Aplicação Direta");
    return QStringLiteral("Estoque");
}

QString ReportCaptions::warehouse(const CodeFilter &warehouse, const QString &layout)
{
    // The code "3" with the name "Central" gives "(3) Central" in ppReport_OF and "(3) -Central"
    // elsewhere.
    const QString middle = layout == QLatin1String("ppReport_OF") ? QStringLiteral(") ") : QStringLiteral(") -");
    return QLatin1Char('(') + warehouse.text + middle + warehouse.description;
}

QString ReportCaptions::commitment(bool planoContaUnificado)
{
    return planoContaUnificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Código Empenho");
}

} // namespace consumo
