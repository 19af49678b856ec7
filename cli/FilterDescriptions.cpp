/*
 * Checks the filter's company against the list and fills in the labels of its four codes by
 * lookup.
 */
#include "cli/FilterDescriptions.h"

#include "cli/UsageError.h"
#include "reports/CompanyList.h"
#include "reports/FilterLookups.h"

namespace consumo {

void FilterDescriptions::fill(ReportFilter &filter, CompanyList &companies)
{
    // Has to come first: it sets the row whose key the warehouse lookup below reads through
    // currentKey().
    if (!companies.locate(filter.company))
        throw UsageError(QStringLiteral("A empresa %1 não está entre as empresas que o usuário pode escolher.")
                             .arg(FilterLookups::wholeNumber(filter.company)));
    const QString all = FilterLookups::all();
    filter.family.description = FilterLookups::familyDescription(filter.family.value, all);
    // A group is looked up within the family chosen, so both values are passed.
    filter.group.description = FilterLookups::groupDescription(filter.group.value, filter.family.value, all);
    filter.material.description = FilterLookups::materialDescription(filter.material.value);
    filter.warehouse.description = FilterLookups::warehouseDescription(filter.warehouse.value, companies.currentKey());
}

} // namespace consumo
