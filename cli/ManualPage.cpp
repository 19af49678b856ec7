#include "cli/ManualPage.h"

#include <QStringList>
#include <stdexcept>

namespace consumo {

QString ManualPage::escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            // Options and values are typed as written: a minus sign, not a hyphen.
            out += QStringLiteral("\\-");
        else
            out += c;
    }
    // A line that starts with "." or "'" would be read as a request.
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

QString ManualPage::options(const QList<CommandLine::OptionHelpGroup> &table, CommandLine::Language language)
{
    const bool english = language == CommandLine::Language::English;
    const QString field = english ? QStringLiteral("Field \"%1\". ") : QStringLiteral("Campo \"%1\". ");
    const QString byDefault = english ? QStringLiteral(" Default: %1.") : QStringLiteral(" Padrão: %1.");
    QStringList lines;
    for (const CommandLine::OptionHelpGroup &group : table) {
        // On a line of its own: a macro would take its quotes as argument delimiters.
        lines << QStringLiteral(".SS") << escaped(group.title);
        for (const CommandLine::OptionHelp &option : group.options) {
            lines << QStringLiteral(".TP");
            QString tag = QStringLiteral("\\fB\\-\\-%1\\fR").arg(escaped(option.name));
            if (!option.valueName.isEmpty())
                tag += QStringLiteral(" \\fI%1\\fR").arg(escaped(option.valueName));
            lines << tag;
            // The same sentences, in the same order, as --help.
            QString body;
            if (!option.field.isEmpty())
                body += field.arg(option.field);
            body += option.text;
            if (!option.byDefault.isEmpty())
                body += byDefault.arg(option.byDefault);
            lines << escaped(body);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString ManualPage::render(const QString &templateText, const QList<CommandLine::OptionHelpGroup> &table,
                           const QString &version, const QString &date, CommandLine::Language language)
{
    QStringList lines = templateText.split(QLatin1Char('\n'));
    const qsizetype at = lines.indexOf(optionsMark());
    if (at < 0)
        throw std::runtime_error(("o modelo não tem a linha " + optionsMark()).toStdString());
    lines[at] = options(table, language);
    QString page = lines.join(QLatin1Char('\n'));
    page.replace(versionMark(), escaped(version));
    page.replace(dateMark(), escaped(date));
    return page;
}

} // namespace consumo
