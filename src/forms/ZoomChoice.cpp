/*
 * Lists the zoom texts and turns a chosen text back into a viewer setting. Both directions build
 * the percentage texts from one table, so a number added there is offered and understood alike.
 */
#include "forms/ZoomChoice.h"

namespace consumo {

namespace {
const int kPercentages[] = {10, 25, 50, 75, 100, 150};
}

QStringList ZoomChoice::items()
{
    QStringList items{QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                      QStringLiteral("Tamanho Normal")};
    for (int p : kPercentages)
        items << QStringLiteral("%1%").arg(p);
    return items;
}

ZoomChoice ZoomChoice::fromText(const QString &text)
{
    if (text == QStringLiteral("Largura da Página"))
        return {Kind::PageWidth, 0};
    if (text == QStringLiteral("Página Inteira"))
        return {Kind::WholePage, 0};
    // Gives the same result as "100%".
    if (text == QStringLiteral("Tamanho Normal"))
        return {Kind::Percentage, 100};
    for (int p : kPercentages) {
        if (text == QStringLiteral("%1%").arg(p))
            return {Kind::Percentage, p};
    }
    return {};
}

} // namespace consumo
