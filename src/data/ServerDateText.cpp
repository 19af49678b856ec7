/*
 * Turns the server's date and timestamp text into QDate and QTime, and writes both back in ISO
 * form. forDateStyle() fixes the field order and separators once for a session; read() then picks
 * the matching layout and moves a Cursor over the text from left to right. A step that does not
 * find what it expects ends the reading with nullopt, and text left over at the end does the same.
 * The writing functions are static, as their output does not depend on the style.
 */
#include "data/ServerDateText.h"

#include <cstdio>

namespace consumo {

namespace {

// Reads one value's text from left to right; every step checks what it takes.
class Cursor {
public:
    explicit Cursor(QByteArrayView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    // Past the end this gives a NUL, which equals no digit, sign or separator, so callers can
    // compare without testing atEnd() first.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Moves only on a full match, so a failed attempt leaves the position free for the next
    // alternative.
    bool take(QByteArrayView word)
    {
        if (m_text.sliced(m_pos).startsWith(word)) {
            m_pos += word.size();
            return true;
        }
        return false;
    }
    bool restIs(QByteArrayView word) const { return m_text.sliced(m_pos) == word; }

    // A run of digits whose length lies between min and max (max 9).
    std::optional<int> number(qsizetype min, qsizetype max)
    {
        // Stops after max digits and then refuses if another digit follows, so a longer run is
        // never split: number(2, 2) on "123" reads 12, sees the 3 and fails. Nine digits at most
        // keep value inside an int.
        const qsizetype start = m_pos;
        int value = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9' && m_pos - start < max) {
            value = value * 10 + (peek() - '0');
            ++m_pos;
        }
        const qsizetype length = m_pos - start;
        if (length < min || (!atEnd() && peek() >= '0' && peek() <= '9'))
            return std::nullopt;
        return value;
    }

    // A run of characters that may make a zone name or offset ("-03", "LMT", "+0530").
    bool zone()
    {
        const qsizetype start = m_pos;
        while (!atEnd()) {
            const char c = peek();
            const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
                            || c == '-' || c == ':' || c == '/' || c == '_';
            if (!ok)
                break;
            ++m_pos;
        }
        return m_pos > start;
    }

    // An English three-letter name of the list; its 1-based position.
    std::optional<int> name(const char *const *names, int count)
    {
        // Compares exactly three letters, case included, and passes over them only for the name
        // that matches: "Mar" in kMonths gives 3.
        for (int i = 0; i < count; ++i)
            if (take(QByteArrayView(names[i], 3)))
                return i + 1;
        return std::nullopt;
    }

private:
    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kWeekDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// "HH:MM:SS[.ffffff]"; the fraction is cut to milliseconds.
std::optional<QTime> readTime(Cursor &c)
{
    const auto h = c.number(2, 2);
    if (!h || !c.take(':'))
        return std::nullopt;
    const auto m = c.number(2, 2);
    if (!m || !c.take(':'))
        return std::nullopt;
    const auto s = c.number(2, 2);
    if (!s)
        return std::nullopt;
    int ms = 0;
    if (c.take('.')) {
        // The first digit is worth 100 ms, the next 10, then 1; after that scale is 0 and further
        // digits are passed over without effect. ".5" gives 500 and ".123456" gives 123, cut and
        // not rounded.
        int scale = 100;
        bool any = false;
        while (c.peek() >= '0' && c.peek() <= '9') {
            ms += (c.peek() - '0') * scale;
            scale /= 10;
            any = true;
            c.take(c.peek());
        }
        // A full stop with no digit after it is refused.
        if (!any)
            return std::nullopt;
    }
    // number() has checked only the length, so the ranges are checked here; 24:00:00 and a second
    // of 60 are refused.
    if (*h > 23 || *m > 59 || *s > 59)
        return std::nullopt;
    return QTime(*h, *m, *s, ms);
}

// "+HH[:MM[:SS]]" or "-HH[:MM[:SS]]", as ISO output appends to a timestamptz.
bool readIsoOffset(Cursor &c)
{
    if (!c.take('+') && !c.take('-'))
        return false;
    if (!c.number(2, 2))
        return false;
    // Minutes and seconds are optional, but a colon must be followed by two digits: "-03",
    // "+05:30" and "+05:30:15" pass, "+05:" does not.
    for (int part = 0; part < 2 && c.take(':'); ++part)
        if (!c.number(2, 2))
            return false;
    return true;
}

} // namespace

ServerDateText ServerDateText::forDateStyle(QByteArrayView dateStyle)
{
    ServerDateText t;
    // Upper case makes the prefix tests work for "German" and "Postgres, DMY" alike. An empty or
    // unlisted style falls through to ISO.
    const QByteArray style = dateStyle.toByteArray().toUpper();
    if (style.startsWith("SQL"))
        t.m_style = Style::Sql;
    else if (style.startsWith("GERMAN"))
        t.m_style = Style::German;
    else if (style.startsWith("POSTGRES"))
        t.m_style = Style::Postgres;
    else
        t.m_style = Style::Iso;
    // German always writes the day first; the others only under DMY.
    t.m_dayFirst = t.m_style == Style::German || style.contains("DMY");
    return t;
}

std::optional<ServerDateText::Value> ServerDateText::read(QByteArrayView text, bool withTime) const
{
    // These words stand for the whole value in every style, so they are tested before any layout;
    // date and time stay invalid in the result.
    if (text == "infinity")
        return Value{Kind::Infinity, {}, {}};
    if (text == "-infinity")
        return Value{Kind::MinusInfinity, {}, {}};

    Cursor c(text);
    std::optional<int> year, month, day;
    QTime time(0, 0);
    // Reads the two leading fields and the year of the non-ISO layouts. "31.01.2024" in German
    // style gives day 31, month 1; "01/31/2024" under SQL with MDY gives month 1, day 31.
    auto firstTwo = [&](char separator) {
        const auto a = c.number(2, 2);
        if (!a || !c.take(separator))
            return false;
        const auto b = c.number(2, 2);
        if (!b || !c.take(separator))
            return false;
        (m_dayFirst ? day : month) = a;
        (m_dayFirst ? month : day) = b;
        year = c.number(4, 7);
        return year.has_value();
    };
    auto timeAfterBlank = [&] {
        if (!c.take(' '))
            return false;
        const auto t = readTime(c);
        if (t)
            time = *t;
        return t.has_value();
    };

    // The Postgres style puts the year after the time in a timestamp, so it cannot share the path
    // below; its plain dates ("01-31-2024") can. The weekday is read as a word and not compared
    // with the date.
    if (m_style == Style::Postgres && withTime) {
        // "Wed Jan 31 10:20:30 2024", or "Wed 31 Jan ..." under DMY.
        if (!c.name(kWeekDays, 7) || !c.take(' '))
            return std::nullopt;
        if (m_dayFirst) {
            day = c.number(2, 2);
            if (!day || !c.take(' ') || !(month = c.name(kMonths, 12)))
                return std::nullopt;
        } else {
            month = c.name(kMonths, 12);
            if (!month || !c.take(' ') || !(day = c.number(2, 2)))
                return std::nullopt;
        }
        if (!timeAfterBlank() || !c.take(' ') || !(year = c.number(4, 7)))
            return std::nullopt;
    } else {
        bool ok = false;
        switch (m_style) {
        case Style::Iso:
            year = c.number(4, 7);
            ok = year && c.take('-') && (month = c.number(2, 2)) && c.take('-') && (day = c.number(2, 2));
            break;
        case Style::Sql:
            ok = firstTwo('/');
            break;
        case Style::German:
            ok = firstTwo('.');
            break;
        case Style::Postgres:
            ok = firstTwo('-');
            break;
        }
        if (!ok || (withTime && !timeAfterBlank()))
            return std::nullopt;
    }

    if (withTime) {
        if (m_style == Style::Iso) {
            // An ISO offset follows the time with no blank, while the other styles put a zone
            // after one.
            if ((c.peek() == '+' || c.peek() == '-') && !readIsoOffset(c))
                return std::nullopt;
        } else if (c.peek() == ' ' && !c.restIs(" BC")) {
            c.take(' ');
            if (!c.zone())
                return std::nullopt;
        }
    }
    const bool bc = c.take(" BC");
    if (!c.atEnd() || *year == 0)
        return std::nullopt;
    // The year is negated for BC, so "0044-03-15 BC" becomes year -44. QDate then settles month
    // and day together, refusing month 13 or 30 February.
    const QDate date(bc ? -*year : *year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return Value{Kind::Finite, date, time};
}

QByteArray ServerDateText::isoDate(QDate date)
{
    // The sign becomes the " BC" suffix, since the server takes no negative year: year -44 is
    // written "0044-03-15 BC".
    const int year = date.year();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%s", year < 0 ? -year : year, date.month(), date.day(),
                  year < 0 ? " BC" : "");
    return QByteArray(text);
}

QByteArray ServerDateText::isoTimestamp(QDate date, QTime time)
{
    const int year = date.year();
    char text[48];
    // The era goes after the time, the same place where read() looks for it.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d%s", year < 0 ? -year : year, date.month(),
                  date.day(), time.hour(), time.minute(), time.second(), time.msec(), year < 0 ? " BC" : "");
    return QByteArray(text);
}

} // namespace consumo
