/*
 * Stretches a panel and the widgets directly inside it to one width, leaving every height as it
 * was.
 */
#include "forms/ToolBarStrip.h"

#include <QWidget>

namespace consumo {

void ToolBarStrip::fitWidth(QWidget *panel, int width)
{
    panel->resize(width, panel->height());
    const auto bars = panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *bar : bars)
        bar->resize(width, bar->height());
}

} // namespace consumo
