#pragma once

#include <QDate>
#include <QString>

namespace consumo {

// A date typed as a whole, "dd/mm/yyyy": digits fill the day, the month and
// the year in turn (a part of two digits closes itself), a "/" closes a day or
// a month of one digit.
class TypedDate {
public:
    // False for a character that is no part of a date.
    bool type(QChar c);
    // Takes the last digit off.
    void erase();
    bool isEmpty() const { return m_day.isEmpty(); }
    // As the field shows it while it is typed: "3", "30/", "30/11/20".
    QString text() const;
    // Once the year has its four digits; invalid for a day that does not exist.
    QDate date() const;
    bool isComplete() const { return m_year.size() == 4; }

private:
    QString &current();

    QString m_day;
    QString m_month;
    QString m_year;
    int m_part = 0;   // 0 day, 1 month, 2 year
};

} // namespace consumo
