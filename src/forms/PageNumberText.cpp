#include "forms/PageNumberText.h"

#include "base/ModuleError.h"

#include <QLocale>

namespace consumo {

QString PageNumberText::generalText(double value)
{
    // 'g' with 15 digits takes the exponent form exactly where the general
    // format does: below 1E-5 and from 15 integer digits on.
    QString text = QString::number(value, 'g', 15);
    const QString point = QLocale().decimalPoint();
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        return text.replace(QLatin1Char('.'), point);
    const int exponent = text.mid(e + 1).toInt();
    QString mantissa = text.left(e).replace(QLatin1Char('.'), point);
    return mantissa + QLatin1Char('E') + QString::number(exponent);
}

int PageNumberText::toPageNumber(double value)
{
    const QString text = generalText(value);
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok)
        throw ModuleError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return number;
}

} // namespace consumo
