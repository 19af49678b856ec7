// libFuzzer target: the ":name" to "$n" rewrite of statement texts.
#include "data/NamedParameters.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using consumo::NamedParameters;

namespace {
void fail(const char *what, const QString &sql, const NamedParameters &p)
{
    std::fprintf(stderr, "property broken: %s\ninput: %s\noutput: %s\nnames: %s\n", what,
                 sql.toUtf8().constData(), p.text.toUtf8().constData(),
                 p.names.join(QLatin1Char(',')).toUtf8().constData());
    std::abort();
}

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Every "$digits" run of a text, as written.
QSet<QString> placeholders(const QString &s)
{
    QSet<QString> out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('$'))
            continue;
        qsizetype j = i + 1;
        while (j < s.size() && s[j].unicode() >= u'0' && s[j].unicode() <= u'9')
            ++j;
        if (j > i + 1)
            out.insert(s.mid(i, j - i));
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const NamedParameters p = NamedParameters::parse(sql);

    QSet<QString> seen;
    for (const QString &name : p.names) {
        if (name.isEmpty())
            fail("names are not empty", sql, p);
        if (name != name.toUpper())
            fail("names are upper-case", sql, p);
        for (const QChar c : name)
            if (!isNameChar(c) && !c.isMark())
                fail("names hold name characters only", sql, p);
        if (seen.contains(name))
            fail("names are unique", sql, p);
        seen.insert(name);
    }

    // Parsed again, the output has no parameter left outside literals and
    // comments, and the rewrite leaves it as it is.
    const NamedParameters again = NamedParameters::parse(p.text);
    if (!again.names.isEmpty())
        fail("no :name left after the rewrite", sql, p);
    if (again.text != p.text)
        fail("the rewrite is stable", sql, p);

    // Each number is in range and used; a "$n" out of range was in the input.
    const QSet<QString> inInput = placeholders(sql);
    const QSet<QString> inOutput = placeholders(p.text);
    for (qsizetype n = 1; n <= p.names.size(); ++n)
        if (!inOutput.contains(QLatin1Char('$') + QString::number(n)))
            fail("every number is used", sql, p);
    for (const QString &ph : inOutput) {
        bool ok = false;
        const qlonglong n = QStringView(ph).mid(1).toLongLong(&ok);
        const bool inRange = ok && n >= 1 && n <= p.names.size() && ph == QLatin1Char('$') + QString::number(n);
        if (!inRange && !inInput.contains(ph))
            fail("$n numbers are in range", sql, p);
    }

    // Without any "$" in the input every "$" of the output is a placeholder,
    // and none may be glued to a name before it (the server would read "a$1"
    // as one identifier).
    if (!sql.contains(QLatin1Char('$'))) {
        for (qsizetype i = p.text.indexOf(QLatin1Char('$')); i >= 0; i = p.text.indexOf(QLatin1Char('$'), i + 1)) {
            const QChar before = i > 0 ? p.text[i - 1] : QChar(u' ');
            if (before.unicode() >= 0x80 || isNameChar(before))
                fail("placeholders stand apart from names", sql, p);
        }
    }
    return 0;
}
