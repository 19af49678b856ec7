/*
 * Answers Qt's requests for the command-line parser's messages from a fixed table keyed by the
 * exact English text.
 */
#include "cli/ParserTexts.h"

#include <QHash>

namespace consumo {

QString ParserTexts::translate(const char *context, const char *sourceText, const char *, int) const
{
    static const QHash<QByteArray, QString> texts = {
        {"Unknown option '%1'.", QStringLiteral("Opção desconhecida: '%1'.")},
        {"Unknown options: %1.", QStringLiteral("Opções desconhecidas: %1.")},
        {"Missing value after '%1'.", QStringLiteral("Falta o valor depois de '%1'.")},
        {"Unexpected value after '%1'.", QStringLiteral("A opção '%1' não leva valor.")},
    };
    // A null string tells Qt there is no translation, and the source text is shown; a message
    // missing from the table ends the same way.
    if (qstrcmp(context, "QCommandLineParser") != 0)
        return QString();
    return texts.value(QByteArray(sourceText));
}

} // namespace consumo
