#pragma once

#include <QString>

namespace consumo {

// Asks the server for the user's text of an error message
// (pkg_erro.mensagem_erro) and shows it. When the server cannot answer, the
// message is shown as it is, so no error goes unseen.
QString translatedErrorMessage(const QString &message);
void showServerTranslatedError(const QString &message);

} // namespace consumo
