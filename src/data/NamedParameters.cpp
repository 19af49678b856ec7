#include "data/NamedParameters.h"

#include <QHash>

namespace consumo {

namespace {
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }

// Length of a dollar-quote tag ("$$" or "$tag$") starting at i, or 0.
int dollarTagLength(const QString &s, qsizetype i)
{
    qsizetype j = i + 1;
    if (j < s.size() && s[j] == QLatin1Char('$'))
        return 2;
    if (j >= s.size() || !isIdentStart(s[j]))
        return 0;
    while (j < s.size() && (isNameChar(s[j])))
        ++j;
    if (j < s.size() && s[j] == QLatin1Char('$'))
        return int(j - i + 1);
    return 0;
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

        if (c == QLatin1Char('\'')) {
            // String literal; E'...' also honours backslash escapes.
            const bool escapes = i > 0 && (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e'))
                                 && (i < 2 || !isNameChar(sql[i - 2]));
            qsizetype j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == QLatin1Char('\\') && j + 1 < n) {
                    j += 2;
                    continue;
                }
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            copyUntil(qMin(j, n));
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
        } else if (c == QLatin1Char('$') && (i == 0 || !isNameChar(sql[i - 1]))
                   && dollarTagLength(sql, i) > 0) {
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
