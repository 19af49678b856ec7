#include "cli/FilterDescriptions.h"

#include "cli/UsageError.h"
#include "reports/CompanyList.h"
#include "reports/FilterLookups.h"

namespace consumo {

namespace {
// Only a name found replaces the label.
void keepUnlessFound(CodeFilter &code, const QVariant &name)
{
    if (!name.isNull())
        code.description = name.toString();
}
} // namespace

void FilterDescriptions::fill(ReportFilter &filter, CompanyList &companies)
{
    if (!companies.locate(filter.company))
        throw UsageError(QStringLiteral("A empresa %1 não está entre as empresas que o usuário pode escolher.")
                             .arg(FilterLookups::wholeNumber(filter.company)));
    const QString all = FilterLookups::all();
    for (CodeFilter *code : {&filter.family, &filter.group, &filter.material, &filter.warehouse})
        code->description = all;
    if (filter.family.value != 0)
        keepUnlessFound(filter.family, FilterLookups::familyName(filter.family.value));
    if (filter.group.value != 0)
        keepUnlessFound(filter.group, FilterLookups::groupName(filter.group.value, filter.family.value));
    if (filter.material.value != 0)
        filter.material.description = FilterLookups::materialName(filter.material.value).toString();
    if (filter.warehouse.value != 0)
        filter.warehouse.description =
            FilterLookups::warehouseName(filter.warehouse.value, companies.currentKey()).toString();
}

} // namespace consumo
