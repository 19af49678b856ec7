/*
 * Builds the Portuguese messages for a connection that could not be opened or was lost. For a
 * failed opening, connectFailed() first decides whether libpq got as far as the network. If not,
 * at most the name of the refused option is shown; otherwise libpq's text follows, with its quoted
 * values hidden unless they match settings that may be shown. For a lost connection, the advice
 * depends on who can bring it back, and libpq's text is added when there is one.
 */
#include "data/DatabaseMessages.h"

#include "data/PgHandles.h"

#include <QRegularExpression>
#include <QStringList>
#include <libpq-fe.h>

namespace consumo {

namespace {

// A connection attempt reached the network: libpq names the server it tried.
bool reachedTheNetwork(const QString &text)
{
    // Compares the start of the text, so it needs the trimmed form detail() gives. Wording that
    // matches none of these counts as a settings error, the branch that shows none of libpq's
    // text.
    return text.startsWith(QLatin1String("connection to server")) || text.startsWith(QLatin1String("could not translate host name"))
           || text.startsWith(QLatin1String("could not connect to server"));
}

// The option libpq refused, when its name is one of libpq's own keywords.
QString refusedOption(const QString &text)
{
    // The order matters: "invalid integer value "x" for connection option "port"" also fits the
    // second pattern, which would capture "integer" instead of "port".
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("for connection option \"([a-z_]+)\"")),
        QRegularExpression(QStringLiteral("^invalid ([a-z_]+) value")),
        QRegularExpression(QStringLiteral("^invalid connection option \"([a-z_]+)\"")),
    };
    QString name;
    for (const QRegularExpression &pattern : patterns) {
        const QRegularExpressionMatch m = pattern.match(text);
        if (m.hasMatch()) {
            name = m.captured(1);
            break;
        }
    }
    // The captured word may itself be something mistyped, so it is returned only if libpq lists it
    // as a keyword. If PQconndefaults() returns null the loop does not run and no name is given.
    if (name.isEmpty())
        return {};
    const PgConninfoOptions defaults(PQconndefaults());
    for (const PQconninfoOption *o = defaults.get(); o && o->keyword; ++o)
        if (name == QLatin1String(o->keyword))
            return name;
    return {};
}

// The settings that may appear in quotes in a message: server, port, database, user and service,
// plus the socket paths made from them. The password is not among them, so maskQuoted() hides it
// where it is quoted.
QStringList valuesOf(PGconn *conn)
{
    QStringList values;
    const PgConninfoOptions options(conn ? PQconninfo(conn) : nullptr);
    // Kept for after the loop, since a socket path needs both: host "/tmp" and port "5433" add
    // "/tmp/.s.PGSQL.5433".
    QString host, port;
    for (const PQconninfoOption *o = options.get(); o && o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        const QByteArray keyword(o->keyword);
        if (keyword == "host" || keyword == "hostaddr" || keyword == "port" || keyword == "dbname" || keyword == "user"
            || keyword == "service")
            values << QString::fromUtf8(o->val);
        if (keyword == "host")
            host = QString::fromUtf8(o->val);
        if (keyword == "port")
            port = QString::fromUtf8(o->val);
    }
    // A socket libpq names: the folder given as host and the port.
    for (const QString &folder : host.split(QLatin1Char(',')))
        if (folder.startsWith(QLatin1Char('/')))
            values << folder + QStringLiteral("/.s.PGSQL.") + (port.isEmpty() ? QStringLiteral("5432") : port);
    return values;
}

} // namespace

QString DatabaseMessages::detail(const QString &libpqText)
{
    // libpq ends its text with a line break and indents hints with a tab; "a\n\tb\n" becomes
    // "a\nb".
    QStringList lines;
    for (const QString &line : libpqText.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines.join(QLatin1Char('\n'));
}

QString DatabaseMessages::maskQuoted(const QString &libpqText, const QStringList &shownValues)
{
    // Captures the value without its quotes, the form in which shownValues holds it.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QString out;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = quoted.globalMatch(libpqText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous match and this one, then the match or its mask.
        // With "vendas" not in shownValues, "database "vendas" does not exist" becomes "database
        // "…" does not exist".
        out += libpqText.mid(at, m.capturedStart() - at);
        out += shownValues.contains(m.captured(1)) ? m.captured(0) : QStringLiteral("\"…\"");
        at = m.capturedEnd();
    }
    // With no match at is still 0, so the whole text is returned.
    return out + libpqText.mid(at);
}

QString DatabaseMessages::connectFailed(PGconn *conn, bool valuesShown)
{
    // libpq returns a null connection only when it cannot allocate one, and then there is no error
    // text to read.
    if (!conn)
        return QStringLiteral("Não foi possível conectar ao banco de dados: memória insuficiente.");
    const QString text = detail(QString::fromUtf8(PQerrorMessage(conn)));
    if (!reachedTheNetwork(text)) {
        // The settings themselves: libpq's text quotes the value, which may
        // be a password typed in the wrong place.
        const QString option = refusedOption(text);
        // When refusedOption() recognises "port", %1 becomes "o valor da opção "port""; otherwise
        // it is just "um valor".
        return QStringLiteral("Não foi possível conectar ao banco de dados: %1 da cadeia de conexão ou do arquivo de "
                              "serviços do PostgreSQL (pg_service.conf) não é válido. O valor não é mostrado, pois pode "
                              "conter uma senha; corrija-o e tente de novo.")
            .arg(option.isEmpty() ? QStringLiteral("um valor") : QStringLiteral("o valor da opção \"%1\"").arg(option));
    }
    // An empty list hides every quoted value, even the host and the port.
    const QString shown = maskQuoted(text, valuesShown ? valuesOf(conn) : QStringList());
    return QStringLiteral("Não foi possível conectar ao banco de dados: confira se o servidor está no ar e se o "
                          "endereço, a porta, o banco de dados e o usuário estão certos.\nDetalhe (libpq): ")
        + shown;
}

QString DatabaseMessages::connectionLost(const QString &libpqText, Owner owner)
{
    QString what;
    // There is no default branch: a new Owner needs its own case, or the message would carry no
    // explanation.
    switch (owner) {
    case Owner::Module:
        what = QStringLiteral("A conexão com o banco de dados caiu: o servidor foi parado ou encerrou esta sessão. "
                              "Quando o servidor voltar, tente de novo: o módulo abre uma nova conexão sozinho.");
        break;
    case Owner::Host:
        what = QStringLiteral("A conexão com o banco de dados caiu: o servidor foi parado ou encerrou a sessão do "
                              "sistema. A conexão é a do sistema (ERP), que o módulo não reabre por conta própria: "
                              "quando o servidor voltar, reconecte-se no sistema (ou saia e entre de novo) e tente "
                              "outra vez.");
        break;
    case Owner::Program:
        what = QStringLiteral("A conexão com o banco de dados caiu: o servidor foi parado ou encerrou a sessão. "
                              "Nenhum arquivo foi gravado; rode o programa de novo quando o servidor voltar.");
        break;
    }
    // connection() passes no libpq text for a lost borrowed connection, and the message then ends
    // without a detail line.
    const QString shown = detail(libpqText);
    return shown.isEmpty() ? what : what + QStringLiteral("\nDetalhe (libpq): ") + shown;
}

} // namespace consumo
