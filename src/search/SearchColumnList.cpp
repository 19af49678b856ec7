/*
 * Turns a statement's column names and a 1-based default position into a list with a 0-based
 * selection, leaving out one hidden row identifier.
 */
#include "search/SearchColumnList.h"

namespace consumo {

bool SearchColumnList::isRowIdName(const QString &name)
{
    const QString upper = name.toUpper();
    return upper == QLatin1String("ROWID") || upper == QLatin1String("CTID");
}

SearchColumnList SearchColumnList::build(const QStringList &names, int defaultField, bool rowIdHidden)
{
    SearchColumnList list;
    list.names = names;
    list.selected = defaultField >= 1 && defaultField <= names.size() ? defaultField - 1 : -1;
    if (!rowIdHidden)
        return list;
    qsizetype rowId = -1;
    // Runs backwards so the last match wins; earlier matches stay listed.
    for (qsizetype i = names.size() - 1; i >= 0 && rowId < 0; --i)
        if (isRowIdName(names.at(i)))
            rowId = i;
    if (rowId < 0)
        return list;
    list.names.removeAt(rowId);
    // For id, rowid, nome and defaultField 3, selected goes from 2 to 1.
    if (list.selected == rowId)
        list.selected = -1;
    else if (list.selected > rowId)
        --list.selected;
    return list;
}

} // namespace consumo
