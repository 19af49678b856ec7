/*
 * Builds a date from single keystrokes, kept as three digit strings, with m_part naming the one
 * that takes the next digit. type() fills and closes parts, erase() walks back through them, and
 * text() and date() read the same state.
 */
#include "forms/TypedDate.h"

namespace consumo {

QString &TypedDate::current() { return m_part == 0 ? m_day : m_part == 1 ? m_month : m_year; }

bool TypedDate::type(QChar c)
{
    // isDigit() also accepts digits of other scripts; the code limit keeps to 0-9.
    if (c.isDigit() && c.unicode() < 128) {
        if (isComplete())
            return true;
        current().append(c);
        if (m_part < 2 && current().size() == 2)
            ++m_part;
        return true;
    }
    if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-')) {
        // "3/" becomes "03/"; a separator after an empty part is swallowed without effect.
        if (m_part < 2 && current().size() == 1) {
            current().prepend(QLatin1Char('0'));
            ++m_part;
        }
        return true;
    }
    return false;
}

void TypedDate::erase()
{
    // After "30/" the month is still empty, so the step goes back to the day and leaves "3".
    if (current().isEmpty() && m_part > 0)
        --m_part;
    if (!current().isEmpty())
        current().chop(1);
}

QString TypedDate::text() const
{
    QString t = m_day;
    if (m_part >= 1)
        t += QLatin1Char('/') + m_month;
    if (m_part >= 2)
        t += QLatin1Char('/') + m_year;
    return t;
}

QDate TypedDate::date() const
{
    if (!isComplete())
        return QDate();
    return QDate(m_year.toInt(), m_month.toInt(), m_day.toInt());
}

} // namespace consumo
