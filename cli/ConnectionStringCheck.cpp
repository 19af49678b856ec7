#include "cli/ConnectionStringCheck.h"

#include "cli/UsageError.h"

#include <QByteArrayList>
#include <libpq-fe.h>

namespace consumo {

namespace {

UsageError unreadable()
{
    return UsageError(QStringLiteral("A cadeia de conexão em --conexao não pôde ser lida pela libpq (sintaxe inválida); "
                                     "o seu texto não é mostrado porque pode conter uma senha."));
}

UsageError passwordGiven()
{
    return UsageError(QStringLiteral(
        "A cadeia de conexão em --conexao traz uma senha, e uma senha nunca vai na linha de comando: "
        "use a variável PGPASSWORD, o arquivo ~/.pgpass ou o arquivo de serviços do PostgreSQL."));
}

bool isUri(const QByteArray &s)
{
    return s.startsWith("postgresql://") || s.startsWith("postgres://");
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

struct Setting {
    QByteArray keyword;
    QByteArray value;
};

// Every "keyword = value" pair of a connection string, in order, as libpq reads
// them (single quotes, backslash escapes), repeats included.
QList<Setting> keywordSettings(const QByteArray &s)
{
    QList<Setting> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && isSpace(s.at(i)))
            ++i;
        if (i == n)
            break;
        Setting setting;
        while (i < n && s.at(i) != '=' && !isSpace(s.at(i)))
            setting.keyword += s.at(i++);
        while (i < n && isSpace(s.at(i)))
            ++i;
        if (i == n || s.at(i) != '=')
            throw unreadable();
        ++i;
        while (i < n && isSpace(s.at(i)))
            ++i;
        if (i < n && s.at(i) == '\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = s.at(i++);
                if (c == '\\' && i < n) {
                    setting.value += s.at(i++);
                } else if (c == '\'') {
                    closed = true;
                    break;
                } else {
                    setting.value += c;
                }
            }
            if (!closed)
                throw unreadable();
        } else {
            while (i < n && !isSpace(s.at(i))) {
                const char c = s.at(i++);
                if (c == '\\' && i < n)
                    setting.value += s.at(i++);
                else
                    setting.value += c;
            }
        }
        out.append(setting);
    }
    return out;
}

// Every setting of a URI: the user information's password, then each query
// parameter, repeats included.
QList<Setting> uriSettings(const QByteArray &s)
{
    QList<Setting> out;
    const qsizetype start = s.indexOf("://") + 3;
    qsizetype end = s.size();
    for (const char stop : {'/', '?'}) {
        const qsizetype at = s.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    const qsizetype at = s.lastIndexOf('@', end - 1);
    if (at >= start) {
        const QByteArray userInfo = s.mid(start, at - start);
        const qsizetype colon = userInfo.indexOf(':');
        if (colon >= 0)
            out.append({QByteArrayLiteral("password"), QByteArray::fromPercentEncoding(userInfo.mid(colon + 1))});
    }
    const qsizetype query = s.indexOf('?', start);
    if (query >= 0) {
        for (const QByteArray &pair : s.mid(query + 1).split('&')) {
            const qsizetype eq = pair.indexOf('=');
            const QByteArray key = QByteArray::fromPercentEncoding(eq < 0 ? pair : pair.left(eq));
            const QByteArray value = eq < 0 ? QByteArray() : QByteArray::fromPercentEncoding(pair.mid(eq + 1));
            out.append({key, value});
        }
    }
    return out;
}

void check(const QByteArray &conninfo, int depth)
{
    if (conninfo.isEmpty())
        return;
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.constData(), &error);
    PQfreemem(error); // may quote the string: never shown
    if (!options)
        throw unreadable();
    PQconninfoFree(options);
    const QList<Setting> settings = isUri(conninfo) ? uriSettings(conninfo) : keywordSettings(conninfo);
    for (const Setting &s : settings) {
        if (s.keyword.trimmed().toLower() == "password")
            throw passwordGiven();
        // A database name may itself be a connection string that libpq expands.
        if (s.keyword.trimmed().toLower() == "dbname" && depth < 2 && (isUri(s.value) || s.value.contains('=')))
            check(s.value, depth + 1);
    }
}

} // namespace

void ConnectionStringCheck::refusePassword(const QByteArray &conninfo) { check(conninfo, 0); }

} // namespace consumo
