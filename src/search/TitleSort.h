#pragma once

#include <QString>

namespace consumo {

// Sort by a column title over any statement text: the head and the "where"
// part are kept, any order is replaced by the clicked column, and repeated
// clicks on the same title alternate ascending and descending.
class TitleSort {
public:
    // text: the statement, every line followed by a line break.
    static QString rebuild(const QString &text, const QString &column);
};

} // namespace consumo
