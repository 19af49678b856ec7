#pragma once

#include "cli/CommandLine.h"

#include <QString>

namespace consumo {

// The manual page of consumo-relatorio in roff: the hand-written sections of
// a template, with its options section made from the option table --help
// prints, so that the two cannot drift apart.
class ManualPage {
public:
    // The line of the template that the options section replaces.
    static QString optionsMark() { return QStringLiteral("@OPCOES@"); }
    // Replaced everywhere in the template by CommandLine::versionText().
    static QString versionMark() { return QStringLiteral("@VERSAO@"); }
    // Replaced everywhere by the release's date (YYYY-MM-DD).
    static QString dateMark() { return QStringLiteral("@DATA@"); }

    // The table's texts are in `language`, and so are the sentences that
    // frame them ("Campo"/"Field", "Padrão"/"Default"). Throws
    // std::runtime_error when the template lacks the options line.
    static QString render(const QString &templateText, const QList<CommandLine::OptionHelpGroup> &table,
                          const QString &version, const QString &date = {},
                          CommandLine::Language language = CommandLine::Language::Portuguese);

    // Plain text as roff shows it literally: backslashes, minus signs that
    // must stay minus signs, and a leading control character.
    static QString escaped(const QString &text);

private:
    static QString options(const QList<CommandLine::OptionHelpGroup> &table, CommandLine::Language language);
};

} // namespace consumo
