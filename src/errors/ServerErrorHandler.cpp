/*
 * Looks up the user's wording of an error with a database statement and shows it in a critical
 * message box.
 */
#include "errors/ServerErrorHandler.h"

#include "data/Query.h"
#include "data/Statements.h"

#include <QApplication>
#include <QMessageBox>

namespace consumo {

QString translatedErrorMessage(const QString &message)
{
    Query q;
    loadDataStatement(q, QStringLiteral("mensagem_erro"));
    q.paramByName(QStringLiteral("1")).setText(message);
    q.open();
    return q.fieldByName(QStringLiteral("mensagem")).asString();
}

void showServerTranslatedError(const QString &message)
{
    QString text;
    try {
        text = translatedErrorMessage(message);
    } catch (...) {
        text = message;
    }
    // QMessageBox is a widget and needs a QApplication; under a plain QCoreApplication, or with
    // none, the cast gives null.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, QStringLiteral("Mensagem"), text);
}

} // namespace consumo
