#pragma once

#include <QString>

namespace consumo {

// What the error dialog shows for a failure and what it keeps as technical text.
struct ErrorTexts {
    QString shown;       // the server's user text (its lines become the memo's lines)
    QString technical;   // the untranslated message
};

// The error dialog's rules, without a window.
class ErrorTranslation {
public:
    // A failure of the ERP's online accounting posting: the message holds the
    // marker "CTB_ONLINE" anywhere, exactly as written (case counts).
    static bool isAccountingFailure(const QString &message);

    // Asks the server for the user text of the whole message
    // (pkg_erro.mensagem_erro). When the server cannot answer (the connection
    // is gone), the message itself is shown, so no error goes unseen, and the
    // failure of the translation joins the technical text.
    static ErrorTexts translate(const QString &message);

    // Line breaks of any kind as the memo's lines.
    static QString memoText(const QString &text);

    // The five lines "Copiar informações técnicas" puts on the clipboard,
    // each ended by CR LF; the memo's own lines are joined by CR LF as well.
    static QString technicalInformation(const QString &memoText, const QString &technical);
};

} // namespace consumo
