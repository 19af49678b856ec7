/*
 * Sets a window's font and restyles its group boxes, measuring the same font in both steps so that
 * the frame fits the caption.
 */
#include "base/ModuleLook.h"

#include <QFontMetrics>
#include <QGroupBox>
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

void ModuleLook::frameGroups(QWidget *window)
{
    // Integer half of the caption's height: a height of 13 gives a 6px margin, which puts the
    // border at mid-caption.
    const int half = QFontMetrics(font()).height() / 2;
    const QString sheet = QStringLiteral("QGroupBox { border: 1px solid palette(mid); margin-top: %1px; }"
                                         "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                                         " left: 7px; padding: 0px 1px; background-color: palette(window); }")
                              .arg(half);
    // The search is recursive, so nested groups are styled too.
    for (QGroupBox *box : window->findChildren<QGroupBox *>())
        box->setStyleSheet(sheet);
}

} // namespace consumo
