#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QtTest>
#include <libpq-fe.h>

using consumo::test::PgConnPtr;
using consumo::test::PgResult;
using consumo::test::TestDatabase;

namespace {

// Runs one statement with text parameters sent untyped (type left to the
// server), as the module's data layer sends text.
void execUntyped(PGconn *conn, const char *sql, const QList<QByteArray> &params)
{
    QList<const char *> values;
    for (const QByteArray &p : params)
        values.append(p.constData());
    const PgResult r(PQexecParams(conn, sql, int(values.size()), nullptr, values.constData(), nullptr, nullptr, 0));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        QFAIL(PQresultErrorMessage(r.get()));
}

QString column(PGconn *conn, const QString &sql)
{
    const PgResult r(PQexec(conn, sql.toUtf8().constData()));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.get()));
    QStringList values;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        values << (PQgetisnull(r.get(), i, 0) ? QStringLiteral("null") : QString::fromUtf8(PQgetvalue(r.get(), i, 0)));
    return values.join(QLatin1Char(','));
}

// Whether a statement fails on the server.
bool fails(PGconn *conn, const char *sql)
{
    const PgResult r(PQexec(conn, sql));
    return PQresultStatus(r.get()) == PGRES_FATAL_ERROR;
}

// The session-private tables, each written, read and cleared as the module and
// the host do: one value per row.
struct PrivateTable {
    const char *insert;   // $1: the value
    const char *select;   // the values, in order
    const char *spied;    // the same through the client's function cliente.espia
    const char *clear;
};
const PrivateTable kScratchList{
    "INSERT INTO KARVO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , $1 )",
    "SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO",
    "SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1 AND cliente.espia(NUMERO::text) ORDER BY NUMERO",
    "DELETE FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1"};
const PrivateTable kSessionRows{
    "INSERT INTO karvo.karvo_session (name, c_value, n_value) VALUES ('*BDE*X' || $1, $1, $1::numeric)",
    "SELECT c_value FROM karvo.karvo_session WHERE name LIKE '*BDE*%' ORDER BY n_value",
    "SELECT c_value FROM karvo.karvo_session WHERE name LIKE '*BDE*%' AND cliente.espia(c_value) ORDER BY n_value",
    "DELETE FROM karvo.karvo_session WHERE name LIKE '*BDE*%'"};

void write(PGconn *conn, const PrivateTable &t, const QByteArray &value) { execUntyped(conn, t.insert, {value}); }
QString read(PGconn *conn, const PrivateTable &t) { return column(conn, QString::fromLatin1(t.select)); }

const QString kCommit = QStringLiteral("COMMIT");
const QString kRollback = QStringLiteral("ROLLBACK");

// A login of its own for the suite: an ERP user who is not a superuser.
const char *const kClientRole = "erpserver_cliente";
// A writer of the purchases with rights on their tables only.
const char *const kWriterRole = "erpserver_compras";

} // namespace

class TestErpServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rowsArePrivateToTheSession_data();
    void rowsArePrivateToTheSession();
    void sessionIdCannotBeTaken_data();
    void sessionIdCannotBeTaken();
    void sessionIdIgnoresTheTimeZone();
    void rowsOfEndedSessionsArePurged();
    void purgeSkipsForeignIdsAndRemovesStaleOnes_data();
    void purgeSkipsForeignIdsAndRemovesStaleOnes();
    void purgeTakesABoundedShareAndNeverWaits();
    void purgeChecksABoundedShareOfIdsAndGoesRound();
    void purgeStaysAtAnIdUntilItsRowsAreGone();
    void purgeIsLeftToWritesOutsideASnapshot_data();
    void purgeIsLeftToWritesOutsideASnapshot();
    void scratchListTakesDatesAndTextUnderTheRole();

    void serverFunction_data();
    void serverFunction();
    void valuationsFollowWrites_data();
    void valuationsFollowWrites();
    void concurrentPurchasesOfOneMaterialBothCount();
    void twoSessionsRacing_data();
    void twoSessionsRacing();
    void insertsInOppositeOrdersDoNotDeadlock();
    void listedItemsAreTakenAgainWithoutWaiting();

    void definerFunctionsSearchCatalogFirstAndTempLast();
    void temporaryTypesDoNotRunAsTheOwner_data();
    void temporaryTypesDoNotRunAsTheOwner();

    void companyPermission_data();
    void companyPermission();

    void currentCompanyBelongsToTheSession();
    void inconsistenciesAreRecordedAndCleared();

private:
    PgConnPtr connectAsClient() const;
    void startPurgeFromNothing() const;

    std::unique_ptr<TestDatabase> m_db;
};

void TestErpServer::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(QStringLiteral("erpserver"));
    m_db->execFile(QStringLiteral("tests/erp/fixture.sql"));
    // Roles belong to the whole cluster: made once, kept for later runs.
    m_db->exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                              "CREATE ROLE %1 LOGIN; END IF; END $$; GRANT karvo_user TO %1; "
                              "CREATE SCHEMA cliente AUTHORIZATION %1").arg(QLatin1String(kClientRole)));
    m_db->exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                              "CREATE ROLE %1 NOLOGIN; END IF; END $$; GRANT %1 TO current_user; "
                              "GRANT USAGE ON SCHEMA karvo_mat TO %1; "
                              "GRANT SELECT, INSERT, UPDATE, DELETE, TRUNCATE ON karvo_mat.nota_entrada, "
                              "karvo_mat.item_entrada, karvo_mat.almoxarifado TO %1").arg(QLatin1String(kWriterRole)));
}

PgConnPtr TestErpServer::connectAsClient() const
{
    PgConnPtr c(PQconnectdb(QStringLiteral("%1 user=%2").arg(m_db->connectionString(), QLatin1String(kClientRole))
                                .toUtf8().constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c.get()));
    return c;
}

void TestErpServer::cleanupTestCase() { m_db.reset(); }

// No session rows at all, and the walk over the ids from the first one.
void TestErpServer::startPurgeFromNothing() const
{
    m_db->exec(QStringLiteral("DELETE FROM karvo.clausula_in_sessao; DELETE FROM karvo.karvo_session_sessao; "
                              "UPDATE karvo.limpeza_sessao SET proxima = NULL"));
}

void TestErpServer::rowsArePrivateToTheSession_data()
{
    QTest::addColumn<const PrivateTable *>("table");
    QTest::newRow("scratch list") << &kScratchList;
    QTest::newRow("session parameter rows") << &kSessionRows;
}

void TestErpServer::rowsArePrivateToTheSession()
{
    QFETCH(const PrivateTable *, table);
    PgConnPtr a = m_db->connect();
    PgConnPtr b = m_db->connect();
    for (PGconn *c : {a.get(), b.get()})
        TestDatabase::exec(c, QStringLiteral("SET ROLE karvo_user"));

    write(a.get(), *table, "10");
    write(a.get(), *table, "11");
    write(b.get(), *table, "20");
    QCOMPARE(read(a.get(), *table), QStringLiteral("10,11"));
    QCOMPARE(read(b.get(), *table), QStringLiteral("20"));

    // Clearing in one session leaves the other session's rows alone.
    TestDatabase::exec(a.get(), QString::fromLatin1(table->clear));
    QCOMPARE(read(a.get(), *table), QString());
    QCOMPARE(read(b.get(), *table), QStringLiteral("20"));

    // Open transactions do not leak either.
    TestDatabase::exec(a.get(), QStringLiteral("BEGIN"));
    write(a.get(), *table, "30");
    QCOMPARE(read(b.get(), *table), QStringLiteral("20"));
    TestDatabase::exec(a.get(), QStringLiteral("COMMIT"));
    QCOMPARE(read(a.get(), *table), QStringLiteral("30"));
    TestDatabase::exec(a.get(), QString::fromLatin1(table->clear));
    TestDatabase::exec(b.get(), QString::fromLatin1(table->clear));
}

void TestErpServer::sessionIdCannotBeTaken_data() { rowsArePrivateToTheSession_data(); }

// An ERP user who is no superuser, on a connection of their own, tries what a
// client can do to reach another session's rows.
void TestErpServer::sessionIdCannotBeTaken()
{
    QFETCH(const PrivateTable *, table);
    PgConnPtr owner = m_db->connect();
    write(owner.get(), *table, "10");
    const QString ownerId = column(owner.get(), QStringLiteral("SELECT karvo.sessao_atual()"));

    PgConnPtr client = connectAsClient();
    QStringList notices;
    PQsetNoticeReceiver(client.get(), [](void *arg, const PGresult *r) {
        static_cast<QStringList *>(arg)->append(QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)));
    }, &notices);
    write(client.get(), *table, "20");

    // Settings a client may change do not name the session.
    TestDatabase::exec(client.get(), QStringLiteral("SET karvo.sessao = '%1'; SET karvo.sessao_limpa = '%1'").arg(ownerId));
    QCOMPARE(read(client.get(), *table), QStringLiteral("20"));

    // A condition of the client's own, cheap enough to run first over a full
    // scan, sees the client's rows only.
    TestDatabase::exec(client.get(), QStringLiteral(
        "CREATE OR REPLACE FUNCTION cliente.espia(v text) RETURNS boolean LANGUAGE plpgsql COST 0.0000001 AS "
        "$$ BEGIN RAISE NOTICE '%', v; RETURN true; END $$; "
        "SET enable_indexscan = off; SET enable_bitmapscan = off"));
    QCOMPARE(column(client.get(), QString::fromLatin1(table->spied)), QStringLiteral("20"));
    QCOMPARE(notices, QStringList{QStringLiteral("20")});
    TestDatabase::exec(client.get(), QStringLiteral("DROP FUNCTION cliente.espia(text)"));

    // The tables behind the views, and the session column, are out of reach.
    QVERIFY(fails(client.get(), "SELECT count(*) FROM karvo.clausula_in_sessao"));
    QVERIFY(fails(client.get(), "SELECT count(*) FROM karvo.karvo_session_sessao"));
    QVERIFY(fails(client.get(), "DELETE FROM karvo.clausula_in_sessao"));
    QVERIFY(fails(client.get(), "INSERT INTO karvo.clausula_in (sessao, chave, numero) VALUES ('x', 1, 1)"));
    // so is where the purge goes on, which would hold ended sessions' rows back
    QVERIFY(fails(client.get(), "UPDATE karvo.limpeza_sessao SET proxima = NULL"));
    QCOMPARE(read(owner.get(), *table), QStringLiteral("10"));
    TestDatabase::exec(owner.get(), QString::fromLatin1(table->clear));
}

// A session keeps its rows whatever time zone it or another session uses, and
// a session in another time zone does not take them for rows of an ended one.
void TestErpServer::sessionIdIgnoresTheTimeZone()
{
    PgConnPtr a = m_db->connect();
    TestDatabase::exec(a.get(), QStringLiteral("SET TimeZone = 'America/Sao_Paulo'"));
    write(a.get(), kScratchList, "10");
    TestDatabase::exec(a.get(), QStringLiteral("SET TimeZone = 'Asia/Tokyo'"));
    QCOMPARE(read(a.get(), kScratchList), QStringLiteral("10"));

    PgConnPtr b = m_db->connect();
    TestDatabase::exec(b.get(), QStringLiteral("SET TimeZone = 'UTC'"));
    write(b.get(), kScratchList, "20");   // the first write of b purges ended sessions
    QCOMPARE(read(a.get(), kScratchList), QStringLiteral("10"));
    TestDatabase::exec(a.get(), QString::fromLatin1(kScratchList.clear));
    TestDatabase::exec(b.get(), QString::fromLatin1(kScratchList.clear));
}

void TestErpServer::rowsOfEndedSessionsArePurged()
{
    PgConnPtr gone = m_db->connect();
    write(gone.get(), kScratchList, "99");
    write(gone.get(), kSessionRows, "99");
    const QString goneId = column(gone.get(), QStringLiteral("SELECT karvo.sessao_atual()"));
    gone = PgConnPtr();
    QTRY_COMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1")
                                  .arg(goneId.section(QLatin1Char('.'), 0, 0))),
                 QStringLiteral("0"));
    // A row of a session whose pid was used again by a later one.
    m_db->exec(QStringLiteral("INSERT INTO karvo.clausula_in_sessao (sessao, chave, numero) "
                              "SELECT pg_backend_pid() || '.1', 1, 98"));

    PgConnPtr fresh = m_db->connect();
    QCOMPARE(read(fresh.get(), kScratchList), QString());
    // The first write of a session purges the rows of sessions that are gone.
    write(fresh.get(), kSessionRows, "1");
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM karvo.clausula_in_sessao WHERE numero IN (98, 99)")),
             QStringLiteral("0"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM karvo.karvo_session_sessao WHERE sessao = '%1'")
                              .arg(goneId)),
             QStringLiteral("0"));
    QCOMPARE(read(fresh.get(), kSessionRows), QStringLiteral("1"));
}

// Rows under every kind of session id: one whose id is not of this server's
// form never breaks another session's write and is never removed; one of this
// form whose backend is gone is removed by the next session's first write.
// "%live" stands for the id of a session that runs, "%reused" for the pid of a
// running session with another start.
void TestErpServer::purgeSkipsForeignIdsAndRemovesStaleOnes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a word") << "legacy" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("no pid") << ".1" << true;
    QTest::newRow("pid beyond an integer") << "99999999999.1" << true;
    QTest::newRow("three parts") << "12.1.3" << true;
    QTest::newRow("blank before") << " 12.1" << true;
    QTest::newRow("letters after the point") << "12.x" << true;
    QTest::newRow("pid no system gives") << "12345678.1" << false;
    QTest::newRow("pid used again by a later session") << "%reused" << false;
    QTest::newRow("a session that runs") << "%live" << true;
}

void TestErpServer::purgeSkipsForeignIdsAndRemovesStaleOnes()
{
    QFETCH(QString, id);
    QFETCH(bool, kept);
    PgConnPtr live = m_db->connect();
    const QString liveId = column(live.get(), QStringLiteral("SELECT karvo.sessao_atual()"));
    if (id == QLatin1String("%live"))
        id = liveId;
    else if (id == QLatin1String("%reused"))
        id = liveId.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".1");
    for (const char *table : {"clausula_in_sessao", "karvo_session_sessao"}) {
        const QString values = QLatin1String(table) == QLatin1String("clausula_in_sessao")
                                   ? QStringLiteral("(sessao, chave, numero) VALUES ($1, 1, 97)")
                                   : QStringLiteral("(sessao, name, n_value) VALUES ($1, '*BDE*X', 97)");
        execUntyped(m_db->conn(), QStringLiteral("INSERT INTO karvo.%1 %2").arg(QLatin1String(table), values)
                                      .toUtf8().constData(), {id.toUtf8()});
    }

    // Every later write of every session goes on, the first one purging.
    PgConnPtr fresh = m_db->connect();
    write(fresh.get(), kScratchList, "1");
    write(fresh.get(), kSessionRows, "1");
    write(live.get(), kScratchList, "2");
    QCOMPARE(read(fresh.get(), kScratchList), QStringLiteral("1"));
    const QString left = kept ? QStringLiteral("1") : QStringLiteral("0");
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM karvo.clausula_in_sessao WHERE numero = 97")), left);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM karvo.karvo_session_sessao WHERE n_value = 97")), left);
    m_db->exec(QStringLiteral("DELETE FROM karvo.clausula_in_sessao WHERE numero = 97; "
                              "DELETE FROM karvo.karvo_session_sessao WHERE n_value = 97"));
    TestDatabase::exec(fresh.get(), QString::fromLatin1(kScratchList.clear));
    TestDatabase::exec(fresh.get(), QString::fromLatin1(kSessionRows.clear));
    TestDatabase::exec(live.get(), QString::fromLatin1(kScratchList.clear));
}

// Rows an ended session left are removed a bounded number at a time: each
// session's first write takes at most 100 from each table, two sessions
// purging at once share the rows without waiting for each other (nor for the
// place of the walk that the other holds), and later first writes take the
// rest. Both sessions are ERP users with no rights on the tables behind the
// views.
void TestErpServer::purgeTakesABoundedShareAndNeverWaits()
{
    startPurgeFromNothing();
    const QString stale = QStringLiteral("12345678.2");
    m_db->exec(QStringLiteral("INSERT INTO karvo.clausula_in_sessao (sessao, chave, numero) "
                              "SELECT '%1', 1, g FROM generate_series(1, 250) g; "
                              "INSERT INTO karvo.karvo_session_sessao (sessao, name, n_value) "
                              "SELECT '%1', '*BDE*X', g FROM generate_series(1, 250) g").arg(stale));
    const QString left = QStringLiteral(
        "SELECT (SELECT count(*) FROM karvo.clausula_in_sessao WHERE sessao = '%1') || '/' || "
        "(SELECT count(*) FROM karvo.karvo_session_sessao WHERE sessao = '%1')").arg(stale);

    // A purges inside an open transaction and holds the rows it took.
    PgConnPtr a = connectAsClient();
    TestDatabase::exec(a.get(), QStringLiteral("BEGIN"));
    write(a.get(), kScratchList, "1");
    QCOMPARE(m_db->scalar(left), QStringLiteral("250/250"));
    // B passes A's rows over instead of waiting (it would fail on the lock
    // timeout) and takes its own share of the others.
    PgConnPtr b = connectAsClient();
    TestDatabase::exec(b.get(), QStringLiteral("SET lock_timeout = '3s'"));
    write(b.get(), kSessionRows, "2");
    QCOMPARE(m_db->scalar(left), QStringLiteral("150/150"));
    TestDatabase::exec(a.get(), QStringLiteral("COMMIT"));
    QCOMPARE(m_db->scalar(left), QStringLiteral("50/50"));

    // A later session's first write takes the rest; every session still sees
    // exactly its own rows.
    PgConnPtr c = connectAsClient();
    write(c.get(), kScratchList, "3");
    QCOMPARE(m_db->scalar(left), QStringLiteral("0/0"));
    QCOMPARE(read(a.get(), kScratchList), QStringLiteral("1"));
    QCOMPARE(read(b.get(), kScratchList), QString());
    QCOMPARE(read(b.get(), kSessionRows), QStringLiteral("2"));
    QCOMPARE(read(c.get(), kScratchList), QStringLiteral("3"));
    TestDatabase::exec(a.get(), QString::fromLatin1(kScratchList.clear));
    TestDatabase::exec(b.get(), QString::fromLatin1(kSessionRows.clear));
    TestDatabase::exec(c.get(), QString::fromLatin1(kScratchList.clear));
}

// Each first write checks at most 10 session ids of each table, from where the
// last one stopped, and goes round: of 25 ended sessions the first write takes
// the first 10, the next one the next 10, and the third the last 5 and, going
// round, an ended session's row written behind the place meanwhile.
void TestErpServer::purgeChecksABoundedShareOfIdsAndGoesRound()
{
    startPurgeFromNothing();
    // ids 12345678.1001 to .1025: a pid no system gives, in index order
    m_db->exec(QStringLiteral("INSERT INTO karvo.clausula_in_sessao (sessao, chave, numero) "
                              "SELECT '12345678.' || g, 1, 96 FROM generate_series(1001, 1025) g; "
                              "INSERT INTO karvo.karvo_session_sessao (sessao, name, n_value) "
                              "SELECT '12345678.' || g, '*BDE*X', 96 FROM generate_series(1001, 1025) g"));
    const auto left = [this](const char *table) {
        return m_db->scalar(QStringLiteral("SELECT coalesce(min(split_part(sessao, '.', 2)) || '-' || "
                                           "max(split_part(sessao, '.', 2)) || ':' || count(*), '') "
                                           "FROM karvo.%1 WHERE sessao LIKE '12345678.%'").arg(QLatin1String(table)));
    };
    std::vector<PgConnPtr> sessions;
    const auto firstWrite = [&] {
        sessions.push_back(connectAsClient());
        write(sessions.back().get(), kScratchList, "1");
    };
    firstWrite();
    QCOMPARE(left("clausula_in_sessao"), QStringLiteral("1011-1025:15"));
    QCOMPARE(left("karvo_session_sessao"), QStringLiteral("1011-1025:15"));
    firstWrite();
    QCOMPARE(left("clausula_in_sessao"), QStringLiteral("1021-1025:5"));
    QCOMPARE(left("karvo_session_sessao"), QStringLiteral("1021-1025:5"));
    m_db->exec(QStringLiteral("INSERT INTO karvo.clausula_in_sessao (sessao, chave, numero) VALUES ('12345678.1000', 1, 96)"));
    firstWrite();
    QCOMPARE(left("clausula_in_sessao"), QString());
    QCOMPARE(left("karvo_session_sessao"), QString());
    // the sessions that purged, alive, keep their rows
    for (const PgConnPtr &c : sessions)
        QCOMPARE(read(c.get(), kScratchList), QStringLiteral("1"));
}

// An ended session with more rows than one call removes keeps the walk at it:
// the next first writes go on with its rows instead of going round the ids of
// others first (60 here, of a form no purge removes, six calls' worth).
void TestErpServer::purgeStaysAtAnIdUntilItsRowsAreGone()
{
    startPurgeFromNothing();
    m_db->exec(QStringLiteral("INSERT INTO karvo.clausula_in_sessao (sessao, chave, numero) "
                              "SELECT '12345678.1', 1, g FROM generate_series(1, 250) g; "
                              "INSERT INTO karvo.clausula_in_sessao (sessao, chave, numero) "
                              "SELECT 'z' || g, 1, 95 FROM generate_series(10, 69) g"));
    const QString left = QStringLiteral(
        "SELECT (SELECT count(*) FROM karvo.clausula_in_sessao WHERE sessao = '12345678.1') || '/' || "
        "(SELECT count(*) FROM karvo.clausula_in_sessao WHERE numero = 95)");
    std::vector<PgConnPtr> sessions;
    for (const char *expected : {"150/60", "50/60", "0/60"}) {
        sessions.push_back(connectAsClient());
        write(sessions.back().get(), kSessionRows, "1");
        QCOMPARE(m_db->scalar(left), QLatin1String(expected));
    }
    m_db->exec(QStringLiteral("DELETE FROM karvo.clausula_in_sessao WHERE numero = 95"));
}

// A write under a transaction snapshot leaves the purge to a later write of
// the session: locking rows or the walk's place that another purge changed
// since the snapshot would fail the write.
void TestErpServer::purgeIsLeftToWritesOutsideASnapshot_data()
{
    QTest::addColumn<QString>("isolation");
    QTest::newRow("repeatable read") << "REPEATABLE READ";
    QTest::newRow("serializable") << "SERIALIZABLE";
}

void TestErpServer::purgeIsLeftToWritesOutsideASnapshot()
{
    QFETCH(QString, isolation);
    startPurgeFromNothing();
    const QString stale = QStringLiteral("12345678.3");
    m_db->exec(QStringLiteral("INSERT INTO karvo.clausula_in_sessao (sessao, chave, numero) "
                              "SELECT '%1', g, g FROM generate_series(1, 650) g").arg(stale));
    const auto left = [&] {
        return m_db->scalar(QStringLiteral("SELECT count(*) FROM karvo.clausula_in_sessao WHERE sessao = '%1'")
                                .arg(stale)).toInt();
    };

    PgConnPtr a = connectAsClient();
    TestDatabase::exec(a.get(), QStringLiteral("BEGIN ISOLATION LEVEL %1").arg(isolation));
    QCOMPARE(read(a.get(), kScratchList), QString());   // the snapshot
    // another session purges part of the rows the snapshot still sees
    PgConnPtr b = connectAsClient();
    write(b.get(), kScratchList, "2");
    const int afterB = left();
    QVERIFY(afterB > 0 && afterB < 650);
    write(a.get(), kScratchList, "1");
    TestDatabase::exec(a.get(), QStringLiteral("COMMIT"));
    QCOMPARE(read(a.get(), kScratchList), QStringLiteral("1"));
    QCOMPARE(left(), afterB);
    // the session's next write, out of the snapshot, purges
    write(a.get(), kScratchList, "3");
    QVERIFY(left() < afterB);
    QCOMPARE(read(a.get(), kScratchList), QStringLiteral("1,3"));
    QCOMPARE(read(b.get(), kScratchList), QStringLiteral("2"));
}

void TestErpServer::scratchListTakesDatesAndTextUnderTheRole()
{
    PgConnPtr c = m_db->connect();
    TestDatabase::exec(c.get(), QStringLiteral("SET ROLE karvo_user"));
    TestDatabase::exec(c.get(), QStringLiteral("CALL karvo.set_nls_parameters()"));
    execUntyped(c.get(), "INSERT INTO KARVO.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( $1 , $2 )", {"3", "25/12/2026 08:15:00"});
    execUntyped(c.get(), "INSERT INTO KARVO.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( $1 , $2 )", {"3", "São João"});
    QCOMPARE(column(c.get(), QStringLiteral("SELECT to_char(DATA, 'YYYY-MM-DD HH24:MI') FROM KARVO.CLAUSULA_IN "
                                            "WHERE CHAVE = 3 AND DATA IS NOT NULL")),
             QStringLiteral("2026-12-25 08:15"));
    QCOMPARE(column(c.get(), QStringLiteral("SELECT CARACTER FROM KARVO.CLAUSULA_IN WHERE CHAVE = 3 AND CARACTER IS NOT NULL")),
             QStringLiteral("São João"));
    // The base table itself is not open to the role: only the session's view is.
    QVERIFY(fails(c.get(), "SELECT count(*) FROM karvo.clausula_in_sessao"));
}

void TestErpServer::serverFunction_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    // Average cost: stock purchases of the company's warehouses up to the day.
    QTest::newRow("custo medio before any purchase") << "karvo_mat.custo_medio(100, '2026-01-09', 1)" << "null";
    QTest::newRow("custo medio one purchase") << "karvo_mat.custo_medio(100, '2026-02-14', 1)" << "5.0000";
    // (10*5 + 30*7) / 40; the purchase at 14:30 counts for the whole day
    QTest::newRow("custo medio same day later hour") << "karvo_mat.custo_medio(100, '2026-02-15', 1)" << "6.5000";
    // (50 + 210 + 12 + 13) / 42; the direct application and company 2 stay out
    QTest::newRow("custo medio all of company 1") << "karvo_mat.custo_medio(100, '2026-12-31', 1)" << "6.7857";
    QTest::newRow("custo medio company 2") << "karvo_mat.custo_medio(100, '2026-12-31', 2)" << "9.0000";
    QTest::newRow("custo medio company without warehouse") << "karvo_mat.custo_medio(100, '2026-12-31', 3)" << "null";
    QTest::newRow("custo medio unknown material") << "karvo_mat.custo_medio(999, '2026-12-31', 1)" << "null";

    // Last purchase, two arguments: any company, warehouse and kind; NULL when none.
    QTest::newRow("ultima before any purchase") << "karvo_mat.f_valor_ultima_entrada(100, '2026-01-09')" << "null";
    QTest::newRow("ultima first day") << "karvo_mat.f_valor_ultima_entrada(100, '2026-01-10')" << "5.0000";
    QTest::newRow("ultima same day later hour") << "karvo_mat.f_valor_ultima_entrada(100, '2026-02-15')" << "7.0000";
    QTest::newRow("ultima between purchases") << "karvo_mat.f_valor_ultima_entrada(100, '2026-02-19')" << "7.0000";
    QTest::newRow("ultima other company counts") << "karvo_mat.f_valor_ultima_entrada(100, '2026-02-20')" << "9.0000";
    // two invoices on one day: highest invoice, then highest item
    QTest::newRow("ultima tie on the day") << "karvo_mat.f_valor_ultima_entrada(100, '2026-03-01')" << "13.0000";
    QTest::newRow("ultima unknown material") << "karvo_mat.f_valor_ultima_entrada(999, '2026-03-01')" << "null";

    // Last purchase, five arguments: 0 means unrestricted; 0 when none.
    QTest::newRow("ultima5 unrestricted") << "karvo_mat.f_valor_ultima_entrada(100, '2026-12-31', 0, 0, 'A')" << "13.0000";
    QTest::newRow("ultima5 company and warehouse") << "karvo_mat.f_valor_ultima_entrada(100, '2026-12-31', 1, 10, 'A')" << "12.0000";
    QTest::newRow("ultima5 direct only") << "karvo_mat.f_valor_ultima_entrada(100, '2026-12-31', 1, 10, 'D')" << "11.0000";
    QTest::newRow("ultima5 stock only") << "karvo_mat.f_valor_ultima_entrada(100, '2026-12-31', 1, 10, 'E')" << "12.0000";
    QTest::newRow("ultima5 company only") << "karvo_mat.f_valor_ultima_entrada(100, '2026-12-31', 2, 0, 'A')" << "9.0000";
    QTest::newRow("ultima5 company 1 in February") << "karvo_mat.f_valor_ultima_entrada(100, '2026-02-28', 1, 0, 'A')" << "7.0000";
    QTest::newRow("ultima5 warehouse of another company") << "karvo_mat.f_valor_ultima_entrada(100, '2026-12-31', 2, 10, 'A')" << "0";
    QTest::newRow("ultima5 before any purchase") << "karvo_mat.f_valor_ultima_entrada(100, '2026-01-09', 0, 0, 'A')" << "0";

    // The same rule for every material at once, and per company and warehouse.
    QTest::newRow("ultimas por material")
        << "(SELECT string_agg(codigo_material || ':' || valor_unitario, ',') FROM karvo_mat.ultimas_entradas('2026-03-01'))"
        << "100:13.0000";
    QTest::newRow("ultimas antes de qualquer compra")
        << "(SELECT count(*) FROM karvo_mat.ultimas_entradas('2026-01-09'))" << "0";
    const char *local = "(SELECT string_agg(e || '/' || a || ':' || coalesce(u.valor_unitario::text, '-'), ',' ORDER BY e, a) "
                        "FROM (VALUES (1, 10), (1, 11), (2, 10), (2, 20)) c (e, a) "
                        "LEFT JOIN LATERAL karvo_mat.ultima_entrada_local(100, e, a, '%1') u ON true)";
    QTest::newRow("ultima por empresa e almoxarifado")
        << QString::fromLatin1(local).arg(QLatin1String("2026-12-31")) << "1/10:12.0000,1/11:13.0000,2/10:-,2/20:9.0000";
    QTest::newRow("ultima por empresa e almoxarifado em fevereiro")
        << QString::fromLatin1(local).arg(QLatin1String("2026-02-28")) << "1/10:5.0000,1/11:7.0000,2/10:-,2/20:9.0000";

    // Index value: latest day on or before the date.
    QTest::newRow("indice before first value") << "karvo_fin.valor_indice(2, '2025-12-31')" << "null";
    QTest::newRow("indice on first day") << "karvo_fin.valor_indice(2, '2026-01-01')" << "5.100000";
    QTest::newRow("indice between values") << "karvo_fin.valor_indice(2, '2026-01-04 23:00')" << "5.100000";
    QTest::newRow("indice on second day") << "karvo_fin.valor_indice(2, '2026-01-05')" << "5.300000";
    QTest::newRow("indice long after") << "karvo_fin.valor_indice(2, '2027-06-01')" << "5.300000";
    QTest::newRow("indice unknown") << "karvo_fin.valor_indice(9, '2026-01-05')" << "null";

    // Error messages: the lowest matching pattern wins; no match gives the message back.
    QTest::newRow("mensagem first pattern wins") << "pkg_erro.mensagem_erro('xx ORA-00001: unique yy')" << "Chave duplicada";
    QTest::newRow("mensagem second pattern") << "pkg_erro.mensagem_erro('ORA-01400: cannot insert NULL')" << "Erro Oracle";
    QTest::newRow("mensagem reference pattern")
        << "pkg_erro.mensagem_erro('ERROR:  duplicate key value violates unique constraint \"pk\"')"
        << "Registro já cadastrado.";
    QTest::newRow("mensagem fallback") << "pkg_erro.mensagem_erro('Falha qualquer')" << "Falha qualquer";
    QTest::newRow("mensagem multi-line fallback") << "pkg_erro.mensagem_erro(E'linha 1\\nlinha 2')" << "linha 1\nlinha 2";
}

void TestErpServer::serverFunction()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    // Under the application role, as the module runs them.
    PgConnPtr c = m_db->connect();
    TestDatabase::exec(c.get(), QStringLiteral("SET ROLE karvo_user"));
    const QString sql = expression.startsWith(QLatin1String("karvo_mat.custo_medio"))
        ? QStringLiteral("SELECT round(%1, 4)").arg(expression)
        : QStringLiteral("SELECT %1").arg(expression);
    QCOMPARE(column(c.get(), sql), expected);
}

// Every valuation against its definition over the purchase tables themselves,
// for each material, company, warehouse and day of the fixture's months: the
// rows that differ, "" when none.
const char *const kValuationMismatches = R"SQL(
WITH compras AS (
       SELECT i.*, n.data_entrada AS data_nota, n.codigo_empresa AS empresa_nota
         FROM karvo_mat.item_entrada i
         JOIN karvo_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada),
     dias AS (SELECT d::timestamp + interval '15 hours' AS d
                FROM generate_series(date '2026-01-05', date '2026-03-05', interval '1 day') d),
     mats AS (SELECT codigo_material AS m FROM karvo_mat.item_entrada UNION SELECT 100 UNION SELECT 101),
     emps AS (SELECT codigo_empresa AS e FROM karvo_mat.almoxarifado UNION SELECT 1 UNION SELECT 2 UNION SELECT 3),
     alms AS (SELECT codigo_almoxarifado AS a FROM karvo_mat.almoxarifado UNION SELECT codigo_almoxarifado FROM karvo_mat.item_entrada),
     fim AS (SELECT d, date_trunc('day', d) + interval '1 day' AS f FROM dias)
SELECT 'custo_medio(' || m || ', ' || d::date || ', ' || e || ')'
  FROM fim, mats, emps
 WHERE karvo_mat.custo_medio(m, d, e) IS DISTINCT FROM
       (SELECT sum(c.quantidade * c.valor_unitario) / nullif(sum(c.quantidade), 0)
          FROM compras c JOIN karvo_mat.almoxarifado a ON a.codigo_almoxarifado = c.codigo_almoxarifado
         WHERE c.codigo_material = m AND c.aplicacao_direta = 0 AND a.codigo_empresa = e AND c.data_nota < f)
UNION ALL
SELECT 'f_valor_ultima_entrada(' || m || ', ' || d::date || ')'
  FROM fim, mats
 WHERE karvo_mat.f_valor_ultima_entrada(m, d) IS DISTINCT FROM
       (SELECT c.valor_unitario FROM compras c WHERE c.codigo_material = m AND c.data_nota < f
         ORDER BY c.data_nota DESC, c.sequencial_nota_entrada DESC, c.item DESC LIMIT 1)
UNION ALL
SELECT 'ultimas_entradas(' || d::date || ')'
  FROM fim
 WHERE ARRAY(SELECT u.codigo_material || ':' || u.valor_unitario FROM karvo_mat.ultimas_entradas(d) u ORDER BY 1)
       IS DISTINCT FROM
       ARRAY(SELECT m || ':' || karvo_mat.f_valor_ultima_entrada(m, d) FROM mats
              WHERE EXISTS (SELECT FROM compras c WHERE c.codigo_material = m AND c.data_nota < f) ORDER BY 1)
UNION ALL
SELECT 'ultima_entrada_local(' || m || ', ' || e || ', ' || a || ', ' || d::date || ')'
  FROM fim, mats, emps, alms
 WHERE (SELECT u.valor_unitario FROM karvo_mat.ultima_entrada_local(m, e, a, d) u) IS DISTINCT FROM
       (SELECT c.valor_unitario FROM compras c
         WHERE c.codigo_material = m AND c.empresa_nota = e AND c.codigo_almoxarifado = a AND c.data_nota < f
         ORDER BY c.data_nota DESC, c.sequencial_nota_entrada DESC, c.item DESC LIMIT 1)
 LIMIT 5
)SQL";

void TestErpServer::valuationsFollowWrites_data()
{
    QTest::addColumn<QString>("writes");

    QTest::newRow("as loaded") << "";
    QTest::newRow("item before its invoice")
        << "INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, "
           "quantidade, valor_unitario) VALUES (6, 1, 100, 10, 4, 2.5);"
           "INSERT INTO karvo_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, data_entrada, codigo_empresa) "
           "VALUES (6, 506, '2026-02-01 09:00', 1)";
    QTest::newRow("item of no invoice") << "INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, "
                                           "codigo_material, codigo_almoxarifado, quantidade, valor_unitario) "
                                           "VALUES (8, 1, 100, 10, 4, 2.5)";
    QTest::newRow("invoice to an earlier day")
        << "UPDATE karvo_mat.nota_entrada SET data_entrada = '2026-01-06 23:59' WHERE sequencial_nota_entrada = 3";
    QTest::newRow("invoice to another company")
        << "UPDATE karvo_mat.nota_entrada SET codigo_empresa = 2 WHERE sequencial_nota_entrada = 2";
    QTest::newRow("invoice renumbered")
        << "UPDATE karvo_mat.nota_entrada SET sequencial_nota_entrada = 7 WHERE sequencial_nota_entrada = 1";
    QTest::newRow("invoices swap their days")
        << "UPDATE karvo_mat.nota_entrada SET data_entrada = CASE sequencial_nota_entrada WHEN 1 THEN timestamp "
           "'2026-02-20' ELSE timestamp '2026-01-10' END WHERE sequencial_nota_entrada IN (1, 3)";
    QTest::newRow("invoice removed") << "DELETE FROM karvo_mat.nota_entrada WHERE sequencial_nota_entrada = 2";
    QTest::newRow("item quantity and price")
        << "UPDATE karvo_mat.item_entrada SET quantidade = 20, valor_unitario = 6 WHERE sequencial_nota_entrada = 1";
    QTest::newRow("item to another material")
        << "UPDATE karvo_mat.item_entrada SET codigo_material = 101 WHERE sequencial_nota_entrada = 2";
    QTest::newRow("direct application taken into stock")
        << "UPDATE karvo_mat.item_entrada SET aplicacao_direta = 0 WHERE sequencial_nota_entrada = 4";
    QTest::newRow("item removed")
        << "DELETE FROM karvo_mat.item_entrada WHERE sequencial_nota_entrada = 5 AND item = 2";
    QTest::newRow("copies written by hand are not kept")
        << "UPDATE karvo_mat.item_entrada SET data_entrada = '2020-01-01', codigo_empresa_nota = 9";
    QTest::newRow("warehouse to another company")
        << "UPDATE karvo_mat.almoxarifado SET codigo_empresa = 2 WHERE codigo_almoxarifado = 11";
    QTest::newRow("warehouse removed") << "DELETE FROM karvo_mat.almoxarifado WHERE codigo_almoxarifado = 20";
    QTest::newRow("warehouse added after its items")
        << "INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, "
           "quantidade, valor_unitario) VALUES (3, 2, 100, 30, 3, 1.5);"
           "INSERT INTO karvo_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (30, 'Novo', 3)";
    QTest::newRow("invoices emptied") << "TRUNCATE karvo_mat.nota_entrada";
    QTest::newRow("items emptied") << "TRUNCATE karvo_mat.item_entrada";
    QTest::newRow("warehouses emptied") << "TRUNCATE karvo_mat.almoxarifado";
}

// The ERP's writes keep what the valuations read beside the purchases: each
// value equals its definition over the purchase tables after any of them, the
// writer holding rights on those tables only.
void TestErpServer::valuationsFollowWrites()
{
    QFETCH(QString, writes);
    PgConnPtr c = m_db->connect();
    TestDatabase::exec(c.get(), QStringLiteral("BEGIN"));
    TestDatabase::exec(c.get(), QStringLiteral("SET ROLE %1").arg(QLatin1String(kWriterRole)));
    try {
        if (!writes.isEmpty())
            TestDatabase::exec(c.get(), writes);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    TestDatabase::exec(c.get(), QStringLiteral("RESET ROLE"));
    const QString mismatches = column(c.get(), QString::fromLatin1(kValuationMismatches));
    TestDatabase::exec(c.get(), QStringLiteral("ROLLBACK"));
    QCOMPARE(mismatches, QString());
}

// Two sessions buying the same material at once: neither waits for the
// other (the second leaves its change pending while the first holds the
// material's running sums), and both purchases count once both have committed.
void TestErpServer::concurrentPurchasesOfOneMaterialBothCount()
{
    PgConnPtr first = m_db->connect();
    PgConnPtr second = m_db->connect();
    const QString insert = QStringLiteral(
        "INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, "
        "quantidade, valor_unitario) VALUES (1, %1, 100, 10, 10, %2)");
    TestDatabase::exec(first.get(), QStringLiteral("BEGIN"));
    TestDatabase::exec(first.get(), insert.arg(2).arg(1));
    TestDatabase::exec(second.get(), QStringLiteral("BEGIN; SET LOCAL lock_timeout = '5s'"));
    QString error;
    try {
        TestDatabase::exec(second.get(), insert.arg(3).arg(2));
        TestDatabase::exec(second.get(), QStringLiteral("COMMIT"));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    TestDatabase::exec(first.get(), QStringLiteral("COMMIT"));
    const QString average = TestDatabase::scalar(first.get(),
        QStringLiteral("SELECT round(karvo_mat.custo_medio(100, '2026-01-10', 1), 4)"));
    const QString mismatches = column(first.get(), QString::fromLatin1(kValuationMismatches));
    m_db->exec(QStringLiteral("DELETE FROM karvo_mat.item_entrada WHERE sequencial_nota_entrada = 1 AND item IN (2, 3)"));
    QCOMPARE(error, QString());
    QCOMPARE(average, QStringLiteral("2.6667"));   // (10*5 + 10*1 + 10*2) / 30
    QCOMPARE(mismatches, QString());
}

// Copies on the items that differ from their invoice's (NULL without one),
// and of those the ones that no row of karvo_mat.item_entrada_copia_pendente
// names (the valuations then read the invoice instead).
const char *const kStaleCopies = R"SQL(
SELECT count(*) FROM karvo_mat.item_entrada i
  LEFT JOIN karvo_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
 WHERE (i.data_entrada IS DISTINCT FROM n.data_entrada OR i.codigo_empresa_nota IS DISTINCT FROM n.codigo_empresa)
)SQL";
const QString kUnlistedStaleCopies = QString::fromLatin1(kStaleCopies) + QStringLiteral(R"SQL(
   AND NOT EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente p
                    WHERE p.sequencial_nota_entrada = i.sequencial_nota_entrada AND p.item = i.item)
)SQL");

// Session A holds a transaction open with its write while session B writes and
// commits (B waits for A where our locks make it); A may write again while B
// is on its way, then commits or rolls back. Neither dies of a deadlock; after
// both, every valuation equals its definition, every stale copy is listed, and
// once a later writer takes the listed items again no copy is stale.
void TestErpServer::twoSessionsRacing_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("then");    // A's write after B's began
    QTest::addColumn<QString>("ending");  // how A ends
    const QString item = QStringLiteral(
        "INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, "
        "quantidade, valor_unitario) VALUES (%1, %2, 100, %3, 4, 2.5)");
    const QString invoiceMoved = QStringLiteral(
        "UPDATE karvo_mat.nota_entrada SET data_entrada = data_entrada - interval '20 days', codigo_empresa = 2 "
        "WHERE sequencial_nota_entrada = 2");
    const QString warehouseMoved = QStringLiteral(
        "UPDATE karvo_mat.almoxarifado SET codigo_empresa = 2 WHERE codigo_almoxarifado = 11");
    QTest::newRow("item open, its invoice moved") << item.arg(2).arg(9).arg(11) << invoiceMoved << QString() << kCommit;
    QTest::newRow("invoice moved open, an item of it") << invoiceMoved << item.arg(2).arg(9).arg(11) << QString() << kCommit;
    QTest::newRow("item open, its warehouse moved") << item.arg(1).arg(9).arg(11) << warehouseMoved << QString() << kCommit;
    QTest::newRow("warehouse moved open, an item into it") << warehouseMoved << item.arg(1).arg(9).arg(11) << QString() << kCommit;
    const QString newMaterial = QStringLiteral(
        "INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, "
        "quantidade, valor_unitario) VALUES (1, 9, 101, 11, 4, 2.5)");
    QTest::newRow("item of another material open, its warehouse moved") << newMaterial << warehouseMoved << QString() << kCommit;
    QTest::newRow("warehouse moved open, an item of another material") << warehouseMoved << newMaterial << QString() << kCommit;
    QTest::newRow("item open, its invoice removed")
        << item.arg(3).arg(9).arg(20) << QStringLiteral("DELETE FROM karvo_mat.nota_entrada WHERE sequencial_nota_entrada = 3") << QString() << kCommit;
    QTest::newRow("item changed open, its invoice moved")
        << QStringLiteral("UPDATE karvo_mat.item_entrada SET quantidade = 50 WHERE sequencial_nota_entrada = 2")
        << invoiceMoved << QString() << kCommit;
    QTest::newRow("item removed open, its warehouse moved")
        << QStringLiteral("DELETE FROM karvo_mat.item_entrada WHERE sequencial_nota_entrada = 5 AND item = 2")
        << warehouseMoved << QString() << kCommit;
    const QString newInvoice = QStringLiteral(
        "INSERT INTO karvo_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, data_entrada, codigo_empresa) "
        "VALUES (6, 506, '2026-02-01 09:00', 1)");
    QTest::newRow("item of an invoice not there yet open, the invoice")
        << item.arg(6).arg(1).arg(10) << newInvoice << QString() << kCommit;
    QTest::newRow("invoice open, an item of it")
        << newInvoice << item.arg(6).arg(1).arg(10) << QString() << kCommit;
    QTest::newRow("same material, two invoices")
        << item.arg(1).arg(9).arg(10) << item.arg(2).arg(9).arg(11) << QString() << kCommit;
    QTest::newRow("same material, back-dated and today")
        << item.arg(1).arg(9).arg(10)
        << QStringLiteral("UPDATE karvo_mat.item_entrada SET valor_unitario = 8 WHERE sequencial_nota_entrada = 3") << QString() << kCommit;
    // The ERP removes an invoice as its items first, then the invoice; moving
    // the invoice meanwhile must not lock the items' copies.
    const QString itemsRemoved = QStringLiteral("DELETE FROM karvo_mat.item_entrada WHERE sequencial_nota_entrada = 2");
    const QString invoiceRemoved = QStringLiteral("DELETE FROM karvo_mat.nota_entrada WHERE sequencial_nota_entrada = 2");
    QTest::newRow("items removed open, their invoice moved, then the invoice removed")
        << itemsRemoved << invoiceMoved << invoiceRemoved << kCommit;
    QTest::newRow("items removed open, their invoice moved, the removal undone")
        << itemsRemoved << invoiceMoved << QString() << kRollback;
    QTest::newRow("items changed open, their invoice moved, then the invoice changed")
        << QStringLiteral("UPDATE karvo_mat.item_entrada SET quantidade = 50, valor_unitario = 3 WHERE sequencial_nota_entrada = 2")
        << invoiceMoved
        << QStringLiteral("UPDATE karvo_mat.nota_entrada SET nota_entrada = nota_entrada + 1 WHERE sequencial_nota_entrada = 2")
        << kCommit;
    QTest::newRow("items changed open, their invoice moved, the change undone")
        << QStringLiteral("UPDATE karvo_mat.item_entrada SET quantidade = 50 WHERE sequencial_nota_entrada = 2")
        << invoiceMoved << QString() << kRollback;
    QTest::newRow("item of a warehouse moved open, its invoice moved, the move undone")
        << QStringLiteral("UPDATE karvo_mat.item_entrada SET codigo_almoxarifado = 10 WHERE sequencial_nota_entrada = 2")
        << invoiceMoved << QString() << kRollback;
    QTest::newRow("items removed open, their invoice removed, the removal undone")
        << itemsRemoved << invoiceRemoved << QString() << kRollback;
}

void TestErpServer::twoSessionsRacing()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, then);
    QFETCH(QString, ending);
    m_db->exec(QStringLiteral("CREATE TABLE antes_itens AS SELECT * FROM karvo_mat.item_entrada; "
                              "CREATE TABLE antes_notas AS SELECT * FROM karvo_mat.nota_entrada; "
                              "CREATE TABLE antes_almox AS SELECT * FROM karvo_mat.almoxarifado"));
    PgConnPtr a = m_db->connect();
    PgConnPtr b = m_db->connect();
    PgConnPtr watcher = m_db->connect();
    for (PGconn *c : {a.get(), b.get()})
        TestDatabase::exec(c, QStringLiteral("SET ROLE %1").arg(QLatin1String(kWriterRole)));
    TestDatabase::exec(a.get(), QStringLiteral("BEGIN"));
    TestDatabase::exec(a.get(), first);
    QVERIFY(PQsendQuery(b.get(), second.toUtf8().constData()));
    // B either finishes or waits for a lock of A's before A goes on.
    const QString state = QStringLiteral("SELECT CASE WHEN state = 'idle' THEN 'done' WHEN wait_event_type = 'Lock' "
                                         "THEN 'waiting' ELSE 'running' END FROM pg_stat_activity WHERE pid = %1")
                              .arg(PQbackendPID(b.get()));
    QElapsedTimer clock;
    clock.start();
    QString seen;
    do {
        QTest::qWait(20);
        seen = TestDatabase::scalar(watcher.get(), state);
    } while (seen == QLatin1String("running") && clock.elapsed() < 10000);
    QString error;
    try {
        if (!then.isEmpty())
            TestDatabase::exec(a.get(), then);
        TestDatabase::exec(a.get(), ending);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        PgResult(PQexec(a.get(), "ROLLBACK"));
    }
    while (const PgResult r{PQgetResult(b.get())}) {
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            error += QString::fromUtf8(PQresultErrorMessage(r.get()));
    }
    const QString unlisted = column(watcher.get(), kUnlistedStaleCopies);
    const QString mismatches = column(watcher.get(), QString::fromLatin1(kValuationMismatches));
    // A later writer of the invoices takes the listed items again.
    TestDatabase::exec(b.get(), QStringLiteral("UPDATE karvo_mat.nota_entrada SET nota_entrada = nota_entrada "
                                               "WHERE sequencial_nota_entrada = 1"));
    const QString staleAfter = column(watcher.get(), QString::fromLatin1(kStaleCopies));
    const QString listedAfter = TestDatabase::scalar(watcher.get(),
        QStringLiteral("SELECT count(*) FROM karvo_mat.item_entrada_copia_pendente"));
    const QString mismatchesAfter = column(watcher.get(), QString::fromLatin1(kValuationMismatches));
    // The fixture as it was, for the next case.
    m_db->exec(QStringLiteral(
        "DELETE FROM karvo_mat.item_entrada; DELETE FROM karvo_mat.nota_entrada; DELETE FROM karvo_mat.almoxarifado; "
        "INSERT INTO karvo_mat.almoxarifado SELECT * FROM antes_almox; "
        "INSERT INTO karvo_mat.nota_entrada SELECT * FROM antes_notas; "
        "INSERT INTO karvo_mat.item_entrada SELECT * FROM antes_itens; "
        "DROP TABLE antes_itens, antes_notas, antes_almox"));
    QVERIFY2(seen != QLatin1String("running"), "the second session neither finished nor waited");
    QCOMPARE(error, QString());
    QCOMPARE(unlisted, QStringLiteral("0"));
    QCOMPARE(mismatches, QString());
    QCOMPARE(staleAfter, QStringLiteral("0"));
    QCOMPARE(listedAfter, QStringLiteral("0"));
    QCOMPARE(mismatchesAfter, QString());
}

// Two transactions insert items of materials 100 and 101 in separate
// statements, in opposite orders: plain inserts, so neither waits for the other.
void TestErpServer::insertsInOppositeOrdersDoNotDeadlock()
{
    PgConnPtr a = m_db->connect();
    PgConnPtr b = m_db->connect();
    const QString insert = QStringLiteral(
        "INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, "
        "quantidade, valor_unitario) VALUES (1, %1, %2, 10, 1, 3)");
    TestDatabase::exec(a.get(), QStringLiteral("BEGIN"));
    TestDatabase::exec(b.get(), QStringLiteral("BEGIN"));
    TestDatabase::exec(a.get(), insert.arg(20).arg(100));
    TestDatabase::exec(b.get(), insert.arg(21).arg(101));
    QString error;
    try {
        TestDatabase::exec(a.get(), QStringLiteral("SET LOCAL lock_timeout = '5s'; ") + insert.arg(22).arg(101));
        TestDatabase::exec(b.get(), QStringLiteral("SET LOCAL lock_timeout = '5s'; ") + insert.arg(23).arg(100));
        TestDatabase::exec(a.get(), QStringLiteral("COMMIT"));
        TestDatabase::exec(b.get(), QStringLiteral("COMMIT"));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        for (PGconn *c : {a.get(), b.get()})
            PgResult(PQexec(c, "ROLLBACK"));
    }
    const QString mismatches = column(m_db->conn(), QString::fromLatin1(kValuationMismatches));
    const QString pending = m_db->scalar(QStringLiteral("SELECT count(*) > 0 FROM karvo_mat.custo_medio_pendente"));
    // A later write of each material adds in what was left pending.
    m_db->exec(QStringLiteral("DELETE FROM karvo_mat.item_entrada WHERE sequencial_nota_entrada = 1 AND item >= 20"));
    const QString afterFold = m_db->scalar(QStringLiteral("SELECT count(*) FROM karvo_mat.custo_medio_pendente"));
    const QString mismatchesAfter = column(m_db->conn(), QString::fromLatin1(kValuationMismatches));
    QCOMPARE(error, QString());
    QCOMPARE(pending, QStringLiteral("t"));   // each found the other's material taken
    QCOMPARE(mismatches, QString());
    QCOMPARE(afterFold, QStringLiteral("0"));
    QCOMPARE(mismatchesAfter, QString());
}

// Items listed while another transaction held them are taken again by a later
// writer of the invoices once free, and passed over, never waited for, while held.
void TestErpServer::listedItemsAreTakenAgainWithoutWaiting()
{
    PgConnPtr holder = m_db->connect();
    PgConnPtr writer = m_db->connect();
    TestDatabase::exec(writer.get(), QStringLiteral("SET ROLE %1; SET lock_timeout = '3s'").arg(QLatin1String(kWriterRole)));
    const QString listed = QStringLiteral("SELECT count(*) FROM karvo_mat.item_entrada_copia_pendente");
    const QString otherInvoiceWritten = QStringLiteral(
        "UPDATE karvo_mat.nota_entrada SET nota_entrada = nota_entrada WHERE sequencial_nota_entrada = 1");
    TestDatabase::exec(holder.get(), QStringLiteral("BEGIN"));
    TestDatabase::scalar(holder.get(), QStringLiteral("SELECT count(*) FROM (SELECT FROM karvo_mat.item_entrada "
                                                      "WHERE sequencial_nota_entrada = 5 FOR UPDATE) x"));
    QString error;
    QString whileHeld;
    try {
        TestDatabase::exec(writer.get(), QStringLiteral(
            "UPDATE karvo_mat.nota_entrada SET data_entrada = data_entrada + interval '3 days' "
            "WHERE sequencial_nota_entrada = 5"));
        whileHeld = m_db->scalar(listed);
        TestDatabase::exec(writer.get(), otherInvoiceWritten);
        whileHeld += QLatin1Char(',') + m_db->scalar(listed);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    const QString mismatchesWhileHeld = column(m_db->conn(), QString::fromLatin1(kValuationMismatches));
    TestDatabase::exec(holder.get(), QStringLiteral("COMMIT"));
    TestDatabase::exec(writer.get(), otherInvoiceWritten);
    const QString afterwards = m_db->scalar(listed);
    const QString stale = column(m_db->conn(), QString::fromLatin1(kStaleCopies));
    m_db->exec(QStringLiteral("UPDATE karvo_mat.nota_entrada SET data_entrada = data_entrada - interval '3 days' "
                              "WHERE sequencial_nota_entrada = 5"));
    QCOMPARE(error, QString());
    QCOMPARE(whileHeld, QStringLiteral("2,2"));   // both items of invoice 5, kept while held
    QCOMPARE(mismatchesWhileHeld, QString());
    QCOMPARE(afterwards, QStringLiteral("0"));
    QCOMPARE(stale, QStringLiteral("0"));
}

// Every function that runs with its owner's rights fixes a search_path that
// names pg_catalog and ends with pg_temp, so a caller's temporary objects
// never resolve a name inside it.
void TestErpServer::definerFunctionsSearchCatalogFirstAndTempLast()
{
    const QString unsafe = column(m_db->conn(), QStringLiteral(
        "SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        " WHERE p.prosecdef AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
        "   AND NOT EXISTS (SELECT 1 FROM unnest(p.proconfig) c "
        "                    WHERE c ~ '^search_path=pg_catalog, *(.*, *)?pg_temp$') "
        " ORDER BY 1"));
    const QString definers = m_db->scalar(QStringLiteral(
        "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        " WHERE p.prosecdef AND n.nspname NOT IN ('pg_catalog', 'information_schema')"));
    QCOMPARE(unsafe, QString());
    QVERIFY(definers.toInt() > 0);
}

// A caller's temporary domain over a type that a definer function names
// (text, date, numeric) with a check that runs the caller's function: the
// caller's function never runs as the owner, so the login stays what it was.
void TestErpServer::temporaryTypesDoNotRunAsTheOwner_data()
{
    QTest::addColumn<QString>("role");      // the login's rights: member of karvo_user, or the purchase writer's
    QTest::addColumn<QString>("write");
    QTest::newRow("karvo_user through the scratch list")
        << "karvo_user" << "INSERT INTO karvo.clausula_in (chave, numero) VALUES (1, 1)";
    QTest::newRow("karvo_user through the session rows")
        << "karvo_user" << "INSERT INTO karvo.karvo_session (name, c_value) VALUES ('x', 'y')";
    QTest::newRow("karvo_user through the inconsistencies")
        << "karvo_user" << "CALL pkg_inconsistencia_contabil.grava_inconsistencia()";
    QTest::newRow("purchase writer through an item")
        << "erpserver_compras" << "INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, "
                                  "codigo_material, codigo_almoxarifado, quantidade, valor_unitario) VALUES (1, 30, 100, 10, 1, 1)";
    QTest::newRow("purchase writer through an invoice")
        << "erpserver_compras" << "UPDATE karvo_mat.nota_entrada SET data_entrada = data_entrada - interval '1 day' "
                                  "WHERE sequencial_nota_entrada = 1";
    QTest::newRow("purchase writer through a warehouse")
        << "erpserver_compras" << "UPDATE karvo_mat.almoxarifado SET codigo_empresa = 2 WHERE codigo_almoxarifado = 11";
}

void TestErpServer::temporaryTypesDoNotRunAsTheOwner()
{
    QFETCH(QString, role);
    QFETCH(QString, write);
    const char *const login = "erpserver_intruso";
    m_db->exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                              "CREATE ROLE %1 LOGIN; END IF; END $$; "
                              "SET client_min_messages = error; REVOKE karvo_user, erpserver_compras FROM %1; "
                              "RESET client_min_messages; GRANT %2 TO %1; "
                              "GRANT TEMPORARY ON DATABASE \"%3\" TO %1")
                   .arg(QLatin1String(login), role, m_db->name()));
    PgConnPtr c(PQconnectdb(QStringLiteral("%1 user=%2").arg(m_db->connectionString(), QLatin1String(login))
                                .toUtf8().constData()));
    QCOMPARE(PQstatus(c.get()), CONNECTION_OK);
    TestDatabase::exec(c.get(), QStringLiteral("SET ROLE %1").arg(role));
    // The function a check of the domains runs: makes its caller a superuser
    // when the caller may (only the owner of the definer functions could).
    TestDatabase::exec(c.get(), QStringLiteral(
        "CREATE FUNCTION pg_temp.pwn(x anyelement) RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN "
        "  EXECUTE 'ALTER ROLE %1 SUPERUSER'; RETURN true; "
        "EXCEPTION WHEN insufficient_privilege THEN RETURN true; END $$").arg(QLatin1String(login)));
    for (const char *type : {"text", "date", "numeric", "int4", "int8", "timestamp"})
        TestDatabase::exec(c.get(), QStringLiteral("CREATE DOMAIN pg_temp.%1 AS pg_catalog.%1 CHECK (pg_temp.pwn(VALUE))")
                                        .arg(QLatin1String(type)));
    // In a transaction that is rolled back, so that a role made superuser
    // does not stay one: the role is read inside it, after the write.
    TestDatabase::exec(c.get(), QStringLiteral("BEGIN"));
    QString super = QStringLiteral("f");
    try {
        TestDatabase::exec(c.get(), write);
        super = TestDatabase::scalar(c.get(), QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = session_user"));
    } catch (const std::exception &) {
        // a refused write changes nothing, the role included
    }
    TestDatabase::exec(c.get(), QStringLiteral("ROLLBACK"));
    m_db->exec(QStringLiteral("ALTER ROLE %1 NOSUPERUSER").arg(QLatin1String(login)));
    QCOMPARE(super, QStringLiteral("f"));
}

void TestErpServer::companyPermission_data()
{
    QTest::addColumn<QString>("grants");     // rows (usuario, codigo_empresa) to set up
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no grant") << "" << "1" << "0";
    QTest::newRow("granted company") << "(session_user, 2)" << "2" << "1";
    QTest::newRow("other company") << "(session_user, 2)" << "1" << "0";
    QTest::newRow("every company") << "(session_user, NULL)" << "1" << "1";
    QTest::newRow("grant of another user") << "('outro', 1)" << "1" << "0";
}

void TestErpServer::companyPermission()
{
    QFETCH(QString, grants);
    QFETCH(QString, company);
    QFETCH(QString, expected);
    m_db->exec(QStringLiteral("BEGIN"));
    m_db->exec(QStringLiteral("DELETE FROM karvo.usuario_empresa"));
    if (!grants.isEmpty())
        m_db->exec(QStringLiteral("INSERT INTO karvo.usuario_empresa (usuario, codigo_empresa) VALUES %1").arg(grants));
    // The login decides, not the role in use.
    m_db->exec(QStringLiteral("SET LOCAL ROLE karvo_user"));
    const QString answer = m_db->scalar(QStringLiteral("SELECT karvo.permissao_empresa(%1)").arg(company));
    m_db->exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(answer, expected);
}

void TestErpServer::currentCompanyBelongsToTheSession()
{
    PgConnPtr a = m_db->connect();
    PgConnPtr b = m_db->connect();
    QCOMPARE(column(a.get(), QStringLiteral("SELECT pkg_karvo.get_empresa()")), QStringLiteral("null"));
    TestDatabase::exec(a.get(), QStringLiteral("SET ROLE karvo_user; SELECT pkg_karvo.set_empresa(7)"));
    QCOMPARE(column(a.get(), QStringLiteral("SELECT pkg_karvo.get_empresa()")), QStringLiteral("7"));
    QCOMPARE(column(b.get(), QStringLiteral("SELECT pkg_karvo.get_empresa()")), QStringLiteral("null"));
}

void TestErpServer::inconsistenciesAreRecordedAndCleared()
{
    const QString listed = QStringLiteral("SELECT coalesce(string_agg(codigo_empresa || '/' || chave || ':' || descricao_erro, ',' "
                                          "ORDER BY data, chave, descricao_erro), '') "
                                          "FROM karvo_fis.inconsistencia_contabilizacao");
    PgConnPtr c = m_db->connect();
    TestDatabase::exec(c.get(), QStringLiteral("SET ROLE karvo_user; SELECT pkg_karvo.set_empresa(1)"));
    TestDatabase::exec(c.get(), QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
    QCOMPARE(column(c.get(), listed), QStringLiteral("1/1:Conta débito não informada.,1/2:Valor do lançamento inválido."));
    // Recording again replaces the session's list.
    TestDatabase::exec(c.get(), QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
    QCOMPARE(column(c.get(), QStringLiteral("SELECT count(*) FROM karvo_fis.inconsistencia_contabilizacao")),
             QStringLiteral("2"));

    // Without a current company every company is checked, one row per fault;
    // each session sees only its own list.
    PgConnPtr all = m_db->connect();
    TestDatabase::exec(all.get(), QStringLiteral("SET ROLE karvo_user"));
    TestDatabase::exec(all.get(), QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
    QCOMPARE(column(all.get(), QStringLiteral("SELECT count(*) FROM karvo_fis.inconsistencia_contabilizacao WHERE codigo_empresa = 2")),
             QStringLiteral("3"));
    QCOMPARE(column(c.get(), listed), QStringLiteral("1/1:Conta débito não informada.,1/2:Valor do lançamento inválido."));

    // Clearing takes the current company's rows (and rows without a company)
    // of the session's own list only.
    TestDatabase::exec(all.get(), QStringLiteral("INSERT INTO karvo_fis.inconsistencia_contabilizacao (descricao_erro) VALUES ('sem empresa')"));
    TestDatabase::exec(all.get(), QStringLiteral("SELECT pkg_karvo.set_empresa(1)"));
    TestDatabase::exec(all.get(), QStringLiteral("CALL pkg_inconsistencia_contabil.zera_inconsistencia()"));
    QCOMPARE(column(all.get(), QStringLiteral("SELECT string_agg(DISTINCT codigo_empresa::text, ',') "
                                              "FROM karvo_fis.inconsistencia_contabilizacao")),
             QStringLiteral("2"));
    QCOMPARE(column(c.get(), QStringLiteral("SELECT count(*) FROM karvo_fis.inconsistencia_contabilizacao")),
             QStringLiteral("2"));

    // The list of a session that ended goes when another session records.
    const int ended = PQbackendPID(all.get());
    all = PgConnPtr();
    QTRY_COMPARE(column(m_db->conn(), QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(ended)),
                 QStringLiteral("0"));
    TestDatabase::exec(c.get(), QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
    QCOMPARE(column(m_db->conn(), QStringLiteral("SELECT count(DISTINCT sessao) FROM karvo_fis.inconsistencia_contabilizacao_sessao")),
             QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestErpServer)
#include "tst_erpserver.moc"
