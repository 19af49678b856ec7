#include "cli/ConnectionStringCheck.h"

#include "cli/UsageError.h"
#include "data/PgHandles.h"

#include <QList>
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

bool isUri(const QByteArray &s) { return s.startsWith("postgresql://") || s.startsWith("postgres://"); }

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
    // As libpq looks for the user information: up to the first "@" that comes
    // before any "/" ("?" does not end it).
    qsizetype at = start;
    while (at < s.size() && s.at(at) != '@' && s.at(at) != '/')
        ++at;
    if (at < s.size() && s.at(at) == '@') {
        const QByteArray userInfo = s.mid(start, at - start);
        const qsizetype colon = userInfo.indexOf(':');
        if (colon >= 0)
            out.append({QByteArrayLiteral("password"), QByteArray::fromPercentEncoding(userInfo.mid(colon + 1))});
    }
    const qsizetype query = s.indexOf('?', at < s.size() ? at : start);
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

bool looksLikeConnectionString(const QByteArray &s)
{
    return isUri(s) || s.contains('=');
}

// What libpq itself reads from the string: its own parser decides, so no
// reading of ours can differ from the one the connection will use.
void check(const QByteArray &conninfo, int depth)
{
    if (conninfo.isEmpty())
        return;
    char *error = nullptr;
    const PgConninfoOptions options(PQconninfoParse(conninfo.constData(), &error));
    const PgMemory<char> errorText(error); // quotes the string's values: never shown
    if (!options)
        throw unreadable();
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
        if (!o->val)
            continue;
        const QByteArray keyword(o->keyword);
        if (keyword == "password")
            throw passwordGiven();
        // libpq takes a database name inside a string as a name, but a name
        // that is itself a connection string is one nobody types without
        // meaning it: its password counts too.
        if (keyword == "dbname" && depth < 2 && looksLikeConnectionString(o->val))
            check(QByteArray(o->val), depth + 1);
    }
    // A password libpq would not use still must not stand in the argument
    // list: every occurrence counts ("password=x password=" keeps the last).
    const QList<Setting> settings = isUri(conninfo) ? uriSettings(conninfo) : keywordSettings(conninfo);
    for (const Setting &s : settings) {
        if (s.keyword.trimmed().toLower() == "password")
            throw passwordGiven();
    }
}

} // namespace

void ConnectionStringCheck::refusePassword(const QByteArray &conninfo) { check(conninfo, 0); }

} // namespace consumo
