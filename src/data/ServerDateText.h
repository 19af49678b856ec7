#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QTime>
#include <optional>

namespace consumo {

// The text of dates and timestamps as the server writes them in a session, by
// the session's DateStyle ("ISO, DMY", "SQL, MDY", "German", "Postgres, DMY"...),
// and the text the module sends, which the server reads under any DateStyle.
//
// Reading checks the whole text: a value it does not recognise is refused, never
// guessed at. Years run past 9999 and before year 1 (BC); a year n BC becomes
// QDate year -n, as QDate has no year 0. A zone after a timestamp (timestamptz)
// is checked and dropped: the wall clock is the session's time zone's.
class ServerDateText {
public:
    enum class Kind { Finite, Infinity, MinusInfinity };
    struct Value {
        Kind kind = Kind::Finite;
        QDate date;
        QTime time;   // 00:00 for a date
    };

    ServerDateText() = default;   // ISO, MDY: the server's default
    static ServerDateText forDateStyle(QByteArrayView dateStyle);

    bool dayFirst() const { return m_dayFirst; }

    // withTime: timestamp and timestamptz columns; otherwise date columns.
    std::optional<Value> read(QByteArrayView text, bool withTime) const;

    // "yyyy-MM-dd" (at least four year digits, " BC" before year 1) and
    // "yyyy-MM-dd HH:mm:ss.zzz": the ISO forms, read whatever the DateStyle.
    static QByteArray isoDate(QDate date);
    static QByteArray isoTimestamp(QDate date, QTime time);

private:
    enum class Style { Iso, Sql, German, Postgres };
    Style m_style = Style::Iso;
    bool m_dayFirst = false;
};

} // namespace consumo
