/*
 * Prepares the texts of a failure: recognises the accounting marker, fetches the user text through
 * a query and lays out the technical text. Line breaks are plain LF for showing and become CR LF
 * again for the technical text.
 */
#include "errors/ErrorTranslation.h"

#include "base/ModuleError.h"
#include "data/Query.h"
#include "data/Statements.h"

#include <QStringList>

namespace consumo {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

bool ErrorTranslation::isAccountingFailure(const QString &message)
{
    return message.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive);
}

ErrorTexts ErrorTranslation::translate(const QString &message)
{
    try {
        Query q;
        loadDataStatement(q, QStringLiteral("mensagem_erro"));
        q.paramByName(QStringLiteral("1")).setText(message);
        q.open();
        return {memoText(q.fieldByName(QStringLiteral("mensagem")).asString()), message};
    } catch (const std::exception &e) {
        // Any standard exception from the query ends here, so translating an error does not raise
        // another one.
        return {memoText(message),
                message + QStringLiteral("\n\nA mensagem não pôde ser traduzida: ") + exceptionMessage(e)};
    }
}

QString ErrorTranslation::memoText(const QString &text)
{
    QString lines = text;
    // CR LF goes first; replacing lone CRs before it would turn each pair into two line breaks.
    lines.replace(kCrLf, QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

QString ErrorTranslation::technicalInformation(const QString &memoText, const QString &technical)
{
    const QStringList lines{
        QStringLiteral("****** Mensagem Exibida ******"),
        ErrorTranslation::memoText(memoText).split(QLatin1Char('\n')).join(kCrLf),
        QString(),
        QStringLiteral("****** Mensagem Técnica ******"),
        technical,
    };
    return lines.join(kCrLf) + kCrLf;
}

} // namespace consumo
