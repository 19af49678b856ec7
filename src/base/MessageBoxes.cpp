/*
 * Shows a modal box and returns once it is closed, or writes "title: text" to standard error,
 * without the prefix when the title is empty.
 */
#include "base/MessageBoxes.h"

#include "base/DisplayCheck.h"

namespace consumo {

void MessageBoxes::show(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text)
{
    if (!DisplayCheck::canShowWindows()) {
        DisplayCheck::writeToStandardError(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace consumo
