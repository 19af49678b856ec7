#pragma once

#include <QString>
#include <QStringList>

namespace consumo {

// The column list of a search panel and its preselected entry (-1: none).
struct SearchColumnList {
    QStringList names;
    int selected = -1;

    // Names in statement order with the entry at the 1-based position
    // defaultField selected; then, when rowIdHidden, the last row-identifier
    // column is taken out, the selection staying on the same column (none
    // when it pointed at that column).
    static SearchColumnList build(const QStringList &names, int defaultField, bool rowIdHidden);

    // A row identifier is a column named "rowid" (the callers' statements
    // select ctid AS rowid) or "ctid", in any case; it is never shown.
    static bool isRowIdName(const QString &name);
};

} // namespace consumo
