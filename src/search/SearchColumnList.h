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

    // PostgreSQL has no ROWID: a statement carried over from the ERP's original
    // database names its row identifier "rowid" (ctid AS rowid), a native one
    // "ctid". Either is a row identifier and is never shown.
    static bool isRowIdName(const QString &name);
};

} // namespace consumo
