// The "no password on the command line" rule against libpq's own reading of
// the same strings: hand-picked strings and URIs, then seeded random ones
// (reproducible), each through our check and through PQconninfoParse. Never
// a string accepted from which libpq reads a password; never a message that
// quotes the string.
#include "cli/ConnectionStringCheck.h"
#include "cli/UsageError.h"
#include "data/PgHandles.h"

#include <QRandomGenerator>
#include <QTest>
#include <libpq-fe.h>
#include <optional>

using namespace consumo;

namespace {

// The password libpq reads from the string, following a database name that is
// itself a connection string as the check does; null when none. False in
// *readable when libpq cannot read the string at all.
std::optional<QByteArray> libpqPassword(const QByteArray &conninfo, bool *readable, int depth = 0)
{
    char *error = nullptr;
    const PgConninfoOptions options(PQconninfoParse(conninfo.constData(), &error));
    const PgMemory<char> errorText(error);
    if (!options) {
        if (depth == 0)
            *readable = false;
        return std::nullopt;
    }
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
        if (!o->val)
            continue;
        if (qstrcmp(o->keyword, "password") == 0)
            return QByteArray(o->val);
        if (qstrcmp(o->keyword, "dbname") == 0 && depth < 2) {
            const QByteArray inner(o->val);
            if (inner.contains('=') || inner.startsWith("postgres")) {
                bool innerReadable = true;
                if (auto p = libpqPassword(inner, &innerReadable, depth + 1))
                    return p;
            }
        }
    }
    return std::nullopt;
}

// Our check's verdict; the refusal's message in *message.
bool accepted(const QByteArray &conninfo, QString *message)
{
    try {
        ConnectionStringCheck::refusePassword(conninfo);
        return true;
    } catch (const UsageError &e) {
        *message = e.message();
        return false;
    }
}

const char kSecret[] = "Xq7Segredo";

QByteArray pick(QRandomGenerator &r, const QList<QByteArray> &from) { return from.at(int(r.bounded(from.size()))); }

// A piece of text made of the characters that matter to both readers.
QByteArray fragment(QRandomGenerator &r)
{
    static const QList<QByteArray> pieces = {"a", "b1", kSecret, "@", ":", "/", "?", "&", "=", "%", "%3A", "%40",
                                             "%2F", "%3F", "%70", "%ZZ", " ", "'", "\\", "\\'", "[", "]", "::1",
                                             "localhost", "5432", "pass", "word", "password", "tmp", ",", "#", "\t"};
    QByteArray out;
    const int n = int(r.bounded(4));
    for (int i = 0; i < n; ++i)
        out += pick(r, pieces);
    return out;
}

QByteArray randomKeywordString(QRandomGenerator &r)
{
    static const QList<QByteArray> keywords = {"host", "dbname", "user", "password", "port", "sslmode", "service",
                                               "options", "application_name", "PASSWORD", "passfile", "hostaddr"};
    QByteArray out;
    const int n = 1 + int(r.bounded(4));
    for (int i = 0; i < n; ++i) {
        out += pick(r, {"", " ", "  ", "\t"});
        out += pick(r, keywords);
        out += pick(r, {"=", " = ", "= ", " ="});
        QByteArray value = fragment(r);
        if (r.bounded(4) == 0)
            value = "'" + value + "'";
        else if (r.bounded(6) == 0)
            value = "'postgresql://u:" + QByteArray(kSecret) + "@h/d'";
        out += value;
        out += pick(r, {" ", "  ", ""});
    }
    return out;
}

QByteArray randomUri(QRandomGenerator &r)
{
    QByteArray out = pick(r, {"postgresql://", "postgres://"});
    if (r.bounded(2))
        out += fragment(r) + pick(r, {"", ":", ":" + QByteArray(kSecret)}) + fragment(r) + pick(r, {"@", "", "@@"});
    out += pick(r, {"", "localhost", "[::1]", "h1,h2", "%2Ftmp"}) + pick(r, {"", ":5432", ":" + QByteArray(kSecret)});
    if (r.bounded(2))
        out += "/" + fragment(r);
    if (r.bounded(2)) {
        out += "?";
        const int n = 1 + int(r.bounded(3));
        for (int i = 0; i < n; ++i) {
            if (i)
                out += "&";
            out += pick(r, {"host", "password", "pass%77ord", "sslmode", "user", "dbname", "port", "x"}) + "="
                   + fragment(r);
        }
    }
    return out;
}

} // namespace

class TestConnectionString : public QObject {
    Q_OBJECT

private slots:
    void handPicked_data();
    void handPicked();
    void randomStringsAgreeWithLibpq_data();
    void randomStringsAgreeWithLibpq();
};

void TestConnectionString::handPicked_data()
{
    QTest::addColumn<QByteArray>("conninfo");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no password") << QByteArray("host=/tmp dbname=erp user=relatorios") << true;
    QTest::newRow("uri without password") << QByteArray("postgresql://relatorios@db.example:5432/erp?sslmode=disable")
                                          << true;
    QTest::newRow("uri with a socket folder") << QByteArray("postgresql:///d1?host=/tmp/pg") << true;
    QTest::newRow("service only") << QByteArray("service=erp") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("password keyword") << QByteArray("dbname=x password=Xq7Segredo") << false;
    QTest::newRow("empty password keyword") << QByteArray("dbname=x password=") << false;
    QTest::newRow("password hidden by an empty one") << QByteArray("dbname=x password=Xq7Segredo password=") << false;
    QTest::newRow("quoted password") << QByteArray("dbname=x password = 'a b\\' Xq7Segredo'") << false;
    QTest::newRow("uri password") << QByteArray("postgresql://ana:Xq7Segredo@localhost/x") << false;
    // The user part ends at "@" (before any "/"), not at "?".
    QTest::newRow("uri password holding a question mark")
        << QByteArray("postgresql://postgres:Xq7Segredo?@/d1?host=/tmp") << false;
    QTest::newRow("uri password holding an ampersand and equals")
        << QByteArray("postgresql://postgres:Xq7?password=&x=@/d1") << false;
    QTest::newRow("uri password percent-encoded") << QByteArray("postgresql://u:%58q7Segredo@h/d") << false;
    QTest::newRow("uri query password") << QByteArray("postgresql://h/d?password=Xq7Segredo") << false;
    QTest::newRow("uri query password, encoded keyword") << QByteArray("postgresql://h/d?pass%77ord=Xq7Segredo") << false;
    QTest::newRow("uri query password hidden by an empty one")
        << QByteArray("postgresql://localhost/x?password=Xq7Segredo&password=") << false;
    QTest::newRow("password in a nested string") << QByteArray("dbname='postgresql://a:Xq7Segredo@h/x'") << false;
    QTest::newRow("password in a nested keyword string") << QByteArray("dbname='host=h password=Xq7Segredo'") << false;
    // A password after "/" is no password to libpq (the host is "relatorios",
    // the port the rest): accepted here, refused by the port's check later,
    // without its value (see the batch program's tests).
    QTest::newRow("misplaced uri password") << QByteArray("postgresql://relatorios:Xq7Segredo/x@db.example/erp") << true;
    QTest::newRow("unreadable uri") << QByteArray("postgresql://ana:Xq7Segredo@[::1/db") << false;
    QTest::newRow("bad percent token") << QByteArray("postgresql://ana:Xq7%ZZSegredo@host/db") << false;
    QTest::newRow("unterminated quote") << QByteArray("dbname='Xq7Segredo") << false;
}

void TestConnectionString::handPicked()
{
    QFETCH(QByteArray, conninfo);
    QFETCH(bool, accepted);
    QString message;
    bool readable = true;
    const bool ours = ::accepted(conninfo, &message);
    QCOMPARE(ours, accepted);
    if (ours)
        QVERIFY2(!libpqPassword(conninfo, &readable), conninfo.constData());
    else
        QVERIFY2(!message.contains(QLatin1String("Segredo")) && !message.contains(QLatin1String("Xq7")),
                 qPrintable(message));
}

void TestConnectionString::randomStringsAgreeWithLibpq_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 29u, 2026u, 424242u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestConnectionString::randomStringsAgreeWithLibpq()
{
    QFETCH(quint32, seed);
    QRandomGenerator r(seed);
    int acceptedCount = 0;
    int refusedWithPassword = 0;
    for (int i = 0; i < 4000; ++i) {
        const QByteArray conninfo = r.bounded(2) ? randomKeywordString(r) : randomUri(r);
        QString message;
        bool readable = true;
        const std::optional<QByteArray> password = libpqPassword(conninfo, &readable);
        if (::accepted(conninfo, &message)) {
            ++acceptedCount;
            QVERIFY2(readable, conninfo.constData());
            QVERIFY2(!password, (conninfo + " -> password " + password.value_or(QByteArray())).constData());
        } else {
            if (password)
                ++refusedWithPassword;
            QVERIFY2(!message.contains(QLatin1String(kSecret)), qPrintable(message));
        }
    }
    // The generator reaches both sides of the rule.
    QVERIFY(acceptedCount > 100);
    QVERIFY(refusedWithPassword > 100);
}

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
