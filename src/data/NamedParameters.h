#pragma once

#include <QString>
#include <QStringList>

namespace consumo {

// Rewrites ":name" parameters into libpq's "$n" placeholders. Names are matched
// without regard to case and a name used many times gets one number. String
// literals, quoted identifiers, comments, "::" casts and ":=" are left alone.
// A parameter name is a letter, digit or underscore run after the colon
// (":1" is a valid name, as the module's statements use it).
struct NamedParameters {
    QString text;        // the statement with $1, $2... in place of the names
    QStringList names;   // upper-cased names, in order of their number (index 0 is $1)

    static NamedParameters parse(const QString &sql);
};

} // namespace consumo
