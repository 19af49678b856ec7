#pragma once

#include "forms/ExportFileTypes.h"

#include <optional>

class QFileDialog;
class QWidget;

namespace consumo {

// Asks where the previewed report is saved: Qt's own save dialog in
// Portuguese, wide enough for the proposed name and its columns' titles. A
// file that exists is replaced only after "Sim"; "Não" goes back to the
// dialog. The folder and type of the last choice are proposed again for the
// rest of the session.
class ExportFileDialog {
public:
    static std::optional<ExportFileTypes::Choice> ask(QWidget *parent, const QString &proposedName);

    // Widens the dialog so that `fileName` and every column title show whole.
    static void fitTo(QFileDialog &dialog, const QString &fileName);
};

} // namespace consumo
