#pragma once

#include "reports/ReportFilter.h"

namespace consumo {

class CompanyList;

// The description labels of the filter form's code boxes, as the form shows
// them after each code was typed into a form just opened: "<Todos>" for 0;
// otherwise the name the form's lookup finds. A family or group not found
// keeps the label as it was ("<Todos>"); a material or warehouse not found
// leaves it empty.
class FilterDescriptions {
public:
    // Makes the filter's company the current row of the list (throws
    // UsageError when the user may not choose it), then fills the descriptions.
    static void fill(ReportFilter &filter, CompanyList &companies);
};

} // namespace consumo
