// The host's session: its connection settings reach libpq as whole values,
// and the server name it leaves for the module survives blanks and quotes.
#include "HostSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <libpq-fe.h>

// Checks how HostSession builds connection settings, first as plain text and then against a
// running server. The quoting rows fix the escaped form; the socket test connects through a folder
// whose path has a blank and reuses the resulting server name for a second, independent
// connection. The database name tests work the other way round: the connection must fail, and the
// error must show the name in one piece.
class TestHostSession : public QObject {
    Q_OBJECT
private slots:
    void quoted_data();
    void quoted();
    void socketFolderWithABlank();
    void databaseNameIsOneValue_data();
    void databaseNameIsOneValue();
};

void TestHostSession::quoted_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "/tmp/pg" << "'/tmp/pg'";
    QTest::newRow("blank") << "/tmp/pasta com espaço" << "'/tmp/pasta com espaço'";
    // Both strings are C++ literals: d'água becomes 'd\'água' and, in the next row, a\b becomes
    // 'a\\b'.
    QTest::newRow("quote") << "d'água" << "'d\\'água'";
    QTest::newRow("backslash") << "a\\b" << "'a\\\\b'";
    // An empty value still needs its pair of quotes, or libpq would take the following setting for
    // the value.
    QTest::newRow("empty") << "" << "''";
}

void TestHostSession::quoted()
{
    QFETCH(QString, value);
    QFETCH(QString, quoted);
    QCOMPARE(HostSession::quoted(value), quoted);
}

void TestHostSession::socketFolderWithABlank()
{
    const QString socketFolder = QString::fromLocal8Bit(qgetenv("PGHOST"));
    if (!socketFolder.startsWith(QLatin1Char('/')))
        QSKIP("the server is not reached through a socket folder");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("pasta com espaço"));
    // The link gives the real socket folder a second path with a blank in it, so no server has to
    // be set up for the test.
    QVERIFY(QFile::link(socketFolder, folder));

    HostSession session(QStringLiteral("host=") + HostSession::quoted(folder), QStringLiteral("postgres"));
    QVERIFY2(session.isOk(), qPrintable(session.errorMessage()));
    const QString server = session.serverName();
    QVERIFY2(server.contains(HostSession::quoted(folder)), qPrintable(server));
    // What the module would open on its own from the server name.
    PGconn *own = PQconnectdb((server + QStringLiteral(" user=") + session.userName()).toUtf8().constData());
    const bool ok = PQstatus(own) == CONNECTION_OK;
    // The text belongs to the connection and is gone after PQfinish, so it is copied first.
    // PQfinish is due even when the connection failed.
    const QString error = QString::fromUtf8(PQerrorMessage(own));
    PQfinish(own);
    QVERIFY2(ok, qPrintable(error));
}

void TestHostSession::databaseNameIsOneValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blank") << "base com espaço";
    // Pasted in without quoting, this name would split into a database "nada" and a host setting.
    QTest::newRow("connection settings") << "nada host=/nenhum";
}

void TestHostSession::databaseNameIsOneValue()
{
    QFETCH(QString, name);
    HostSession session(QString(), name);
    QVERIFY(!session.isOk());
    // The whole name between one pair of quotes shows that it arrived as a single value; for the
    // second row that is "nada host=/nenhum".
    QVERIFY2(session.errorMessage().contains(QStringLiteral("\"%1\"").arg(name)), qPrintable(session.errorMessage()));
}

QTEST_GUILESS_MAIN(TestHostSession)
#include "tst_hostsession.moc"
