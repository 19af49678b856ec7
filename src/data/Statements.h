#pragma once

#include <QString>

namespace consumo {

// Text of the statement kept as the resource at path (":/prefix/name.sql"),
// without its trailing line ends. Throws ModuleError(missingMessage) when there
// is no such resource.
//
// A statement may be assembled from fragment files beside it. A line
//     -- @include NAME [key=value ...]
// is replaced by the lines of the fragment NAME (a path relative to the folder
// of the file that holds the line), each indented by that line's indentation.
// In the fragment, {{key}} stands for value (one word). A fragment that needs
// whole lines from its caller is included as
//     -- @begin NAME [key=value ...]
//     -- @block1
//     lines of block1, written where they land in the whole statement
//     -- @block2
//     ...
//     -- @end
// where a fragment line {{block1}} alone becomes those lines and {{block1}}
// inside a line their text joined by spaces. Directives inside blocks and
// fragments are expanded too. A fragment's unknown marker, a value it does not
// use, a missing fragment or an unknown directive throws ModuleError, so a
// mistake shows on the first load. Fragments are resources only: nothing
// outside the module takes part in the text.
QString readStatement(const QString &path, const QString &missingMessage);

// Text of one of the data layer's own statements, kept as data files under
// the resource prefix "/data-sql". Throws ModuleError when it is missing.
QString dataStatement(const QString &name);

class Query;
// Replaces the query's statement by that text, line by line.
void loadDataStatement(Query &query, const QString &name);

} // namespace consumo
