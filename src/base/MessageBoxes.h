#pragma once

#include <QMessageBox>
#include <QString>

namespace consumo {

// The module's message boxes (one OK button). Their text is always plain
// text: server messages and typed text may hold markup, which must show as
// typed, never as rich text with live links. Where no window can be shown
// (DisplayCheck) the text goes to standard error instead of waiting for an
// answer nobody can give.
class MessageBoxes {
public:
    static void show(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text);
};

} // namespace consumo
