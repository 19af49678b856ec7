#pragma once

#include "cli/BatchOptions.h"

#include <QDate>
#include <QStringList>

namespace consumo {

// The program's options: one per field of the report's filter form, named
// after it in Portuguese, with the form's defaults as it opens; the
// connection; the output file. The help text is built from the same table.
class CommandLine {
public:
    // arguments: the whole command line, program name first. today: the
    // default of both dates. Throws UsageError for anything it cannot read;
    // an invalid date is kept as no date, for the run to refuse as the form does.
    static BatchOptions parse(const QStringList &arguments, const QDate &today);

    static QString helpText();
    static QString programName() { return QStringLiteral("consumo-relatorio"); }
    // "consumo-relatorio VERSION" (the project's version): what --version prints.
    static QString versionText();

    // The option table as --help shows it, for the manual pages to be made
    // from the same source: in Portuguese as --help, or with its texts in
    // English (names, values and the form's field names stay as they are).
    // Empty strings where an option has no value, form field or default.
    enum class Language { Portuguese, English };
    struct OptionHelp {
        QString name;
        QString valueName;
        QString field;
        QString text;
        QString byDefault;
    };
    struct OptionHelpGroup {
        QString title;
        QList<OptionHelp> options;
    };
    static QList<OptionHelpGroup> optionTable(Language language = Language::Portuguese);
};

} // namespace consumo
