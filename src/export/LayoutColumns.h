#pragma once

#include "export/ExportColumn.h"

#include <QHash>
#include <QStringList>
#include <functional>

namespace consumo {

struct Layout;
struct LayoutElement;
class Report;

// The export columns of a report's rows under a chosen layout: the fields the
// layout prints from its own rows, in the order a reader meets them (the page
// header's lines, the group levels from the outermost in, then the detail
// row, each left to right), under the captions printed for them. Fields the
// rows have but the layout does not print (the movement kind's letter, a
// folded code) are no columns.
// - headerOf names fields whose printed caption does not tell them apart (the
//   two dates of the "Período:" line); its names win over the rules below;
// - a page header field takes the "Caption:" label just before it;
// - a detail field takes the column caption standing over it, i.e. the label
//   of the caption row that overlaps it most horizontally; the caption row is
//   the lowest line of labels of the band that heads the detail rows (the
//   innermost group header with such a line below its fields, else the page
//   header), so a "Caption: value" line never counts;
// - a field printed in a group header takes the "Caption:" label just before
//   it on its line, without the colon;
// - a caption printed over more than one column names a code column
//   ("CODIGO_X") after what it codes, the caption of "DESC_X" ("Código
//   Material"); a header still repeated gets its number ("Código (2)").
// A field without a caption keeps its name. The kind, the spreadsheet format
// and the decimals come from the field's display format.
class LayoutColumns {
public:
    // The text a label prints; by default its design-time caption.
    using CaptionOf = std::function<QString(const LayoutElement &label)>;

    static QList<ExportColumn> describe(const Layout &layout, const QStringList &fieldNames,
                                        const CaptionOf &captionOf = {},
                                        const QHash<QString, QString> &headerOf = {});
    // With the captions written into the report at run time (such as the
    // commitment column's caption).
    static QList<ExportColumn> describe(const Report &report, const QStringList &fieldNames,
                                        const QHash<QString, QString> &headerOf = {});
};

} // namespace consumo
