#pragma once

#include "export/ExportColumn.h"

#include <QStringList>
#include <functional>

namespace consumo {

struct Layout;
struct LayoutElement;
class Report;

// The export columns of a statement's fields under a chosen layout, in the
// order of the fields. A column's header is the caption the layout prints for
// it, or the field's name where the layout does not print the field:
// - a detail field takes the column caption standing over it, i.e. the label
//   of the caption row that overlaps it most horizontally; the caption row is
//   the lowest line of labels of the band that heads the detail rows (the
//   innermost group header with such a line below its fields, else the page
//   header), so a "Caption: value" line never counts;
// - a field printed in a group header only takes the "Caption:" label just
//   before it on its line, without the colon.
// Fields of the page header echo the filter and keep their names. The kind
// and the spreadsheet format come from the field's display format.
class LayoutColumns {
public:
    // The text a label prints; by default its design-time caption.
    using CaptionOf = std::function<QString(const LayoutElement &label)>;

    static QList<ExportColumn> describe(const Layout &layout, const QStringList &fieldNames,
                                        const CaptionOf &captionOf = {});
    // With the captions written into the report at run time (such as the
    // commitment column's caption).
    static QList<ExportColumn> describe(const Report &report, const QStringList &fieldNames);
};

} // namespace consumo
