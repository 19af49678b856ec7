#include "base/ModuleLook.h"

#include <QWidget>

namespace consumo {

QFont ModuleLook::font()
{
    QFont f(family(), pointSize);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

void ModuleLook::apply(QWidget *window)
{
    // Only the designed family is replaced: the host's own fonts stay its own.
    if (QFont::substitute(designedFamily()) != family())
        QFont::insertSubstitution(designedFamily(), family());
    window->setFont(font());
}

} // namespace consumo
