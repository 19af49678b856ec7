#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace consumo {

// Display formats as the layouts write them: numeric masks such as
// "#,0.00;-#,0.00" (positive;negative;zero sections) and date masks such as
// "dd/mm/yyyy hh:nn". Separators come from the locale passed in, by default
// the application's default locale.
class DisplayFormat {
public:
    static QString format(const QVariant &value, const QString &mask, const QLocale &locale = QLocale());
    static QString formatNumber(double value, const QString &mask, const QLocale &locale = QLocale());
    static QString formatDateTime(const QDateTime &value, const QString &mask);
    static QString formatDate(const QDate &value, const QString &mask);
    // A value with no mask, as the row source delivers it.
    static QString plain(const QVariant &value, const QLocale &locale = QLocale());
};

} // namespace consumo
