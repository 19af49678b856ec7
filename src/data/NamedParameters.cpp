#include "data/NamedParameters.h"

#include <QHash>

namespace consumo {

namespace {
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Characters that continue a PostgreSQL identifier: the server reads "a$1" or
// "t$$" as one name, so neither may start a placeholder or a dollar quote.
bool isIdentChar(QChar c)
{
    return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
bool isTagStart(QChar c)
{
    return c.unicode() >= 0x80 || (c.isLetter() && c.unicode() < 0x80) || c == QLatin1Char('_');
}
bool isTagChar(QChar c)
{
    return isTagStart(c) || (c.unicode() >= u'0' && c.unicode() <= u'9');
}

// Length of a dollar-quote tag ("$$" or "$tag$") starting at i, or 0.
int dollarTagLength(const QString &s, qsizetype i)
{
    qsizetype j = i + 1;
    if (j < s.size() && s[j] == QLatin1Char('$'))
        return 2;
    if (j >= s.size() || !isTagStart(s[j]))
        return 0;
    while (j < s.size() && isTagChar(s[j]))
        ++j;
    if (j < s.size() && s[j] == QLatin1Char('$'))
        return int(j - i + 1);
    return 0;
}

// End of the string literal whose opening quote is at i.
qsizetype literalEnd(const QString &s, qsizetype i, bool backslashEscapes)
{
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (backslashEscapes && s[j] == QLatin1Char('\\') && j + 1 < n) {
            j += 2;
            continue;
        }
        if (s[j] == QLatin1Char('\'')) {
            if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}
} // namespace

NamedParameters NamedParameters::parse(const QString &sql)
{
    NamedParameters out;
    QHash<QString, int> numbers;
    QString &o = out.text;
    o.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;

    auto copyUntil = [&](qsizetype end) {
        o.append(QStringView(sql).mid(i, end - i));
        i = end;
    };

    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();

        const bool tokenStart = i == 0 || !isIdentChar(sql[i - 1]);
        if (c == QLatin1Char('\'')) {
            copyUntil(literalEnd(sql, i, false));
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && next == QLatin1Char('\'')
                   && tokenStart) {
            // E'...' honours backslash escapes. The letter only counts when it
            // starts a token: in "name'..." or ":e'..." it belongs to the name.
            copyUntil(literalEnd(sql, i + 1, true));
        } else if (c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == QLatin1Char('"')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('"')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            copyUntil(qMin(j, n));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int depth = 0;
            qsizetype j = i;
            while (j < n) {
                if (sql[j] == QLatin1Char('/') && j + 1 < n && sql[j + 1] == QLatin1Char('*')) {
                    ++depth;
                    j += 2;
                } else if (sql[j] == QLatin1Char('*') && j + 1 < n && sql[j + 1] == QLatin1Char('/')) {
                    j += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++j;
                }
            }
            copyUntil(qMin(j, n));
        } else if (c == QLatin1Char('$') && tokenStart && dollarTagLength(sql, i) > 0) {
            const int tagLen = dollarTagLength(sql, i);
            const QString tag = sql.mid(i, tagLen);
            const qsizetype close = sql.indexOf(tag, i + tagLen);
            copyUntil(close < 0 ? n : close + tagLen);
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            // A cast: copy the colons and the type name after them.
            copyUntil(i + 2);
        } else if (c == QLatin1Char(':') && isNameChar(next)) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            int number = numbers.value(name, 0);
            if (number == 0) {
                out.names.append(name);
                number = int(out.names.size());
                numbers.insert(name, number);
            }
            // Glued to a name ("BETWEEN:ini") the placeholder would become part
            // of it, so it gets a space of its own.
            if (!o.isEmpty() && isIdentChar(o.back()))
                o.append(QLatin1Char(' '));
            o.append(QLatin1Char('$')).append(QString::number(number));
            i = j;
        } else {
            o.append(c);
            ++i;
        }
    }
    return out;
}

} // namespace consumo
