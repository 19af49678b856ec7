#include "support/TestDatabase.h"

#include <QtTest>
#include <libpq-fe.h>

using consumo::test::PgConnPtr;
using consumo::test::TestDatabase;

namespace {

// Runs one statement with text parameters sent untyped (type left to the
// server), as the module's data layer sends text.
void execUntyped(PGconn *conn, const char *sql, const QList<QByteArray> &params)
{
    QList<const char *> values;
    for (const QByteArray &p : params)
        values.append(p.constData());
    PGresult *r = PQexecParams(conn, sql, int(values.size()), nullptr, values.constData(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(r);
    const QByteArray err = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        QFAIL(err.constData());
}

QString column(PGconn *conn, const QString &sql)
{
    PGresult *r = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QByteArray err = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(err.toStdString());
    }
    QStringList values;
    for (int i = 0; i < PQntuples(r); ++i)
        values << (PQgetisnull(r, i, 0) ? QStringLiteral("null") : QString::fromUtf8(PQgetvalue(r, i, 0)));
    PQclear(r);
    return values.join(QLatin1Char(','));
}

const char *const kInsert = "INSERT INTO KARVO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( $1 , $2 )";
const char *const kDelete = "DELETE FROM KARVO.CLAUSULA_IN WHERE CHAVE = $1";
const QString kSelect = QStringLiteral("SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");

} // namespace

class TestErpServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void scratchListIsPrivateToTheSession();
    void scratchListPurgesDeadSessions();
    void scratchListTakesDatesAndTextUnderTheRole();

    void serverFunction_data();
    void serverFunction();

    void companyPermission_data();
    void companyPermission();

    void currentCompanyBelongsToTheSession();
    void inconsistenciesAreRecordedAndCleared();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestErpServer::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(QStringLiteral("erpserver"));
    m_db->execFile(QStringLiteral("tests/erp/fixture.sql"));
}

void TestErpServer::cleanupTestCase() { m_db.reset(); }

void TestErpServer::scratchListIsPrivateToTheSession()
{
    PgConnPtr a = m_db->connect();
    PgConnPtr b = m_db->connect();
    for (PGconn *c : {a.get(), b.get()})
        TestDatabase::exec(c, QStringLiteral("SET ROLE karvo_user"));

    execUntyped(a.get(), kInsert, {"1", "10"});
    execUntyped(a.get(), kInsert, {"1", "11"});
    execUntyped(b.get(), kInsert, {"1", "20"});
    execUntyped(b.get(), kInsert, {"2", "21"});

    QCOMPARE(column(a.get(), kSelect), QStringLiteral("10,11"));
    QCOMPARE(column(b.get(), kSelect), QStringLiteral("20"));

    // Clearing key 1 in one session leaves the other session's key 1 alone.
    execUntyped(a.get(), kDelete, {"1"});
    QCOMPARE(column(a.get(), kSelect), QString());
    QCOMPARE(column(b.get(), kSelect), QStringLiteral("20"));
    QCOMPARE(column(b.get(), QStringLiteral("SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 2")),
             QStringLiteral("21"));

    // Open transactions do not leak either.
    TestDatabase::exec(a.get(), QStringLiteral("BEGIN"));
    execUntyped(a.get(), kInsert, {"1", "30"});
    QCOMPARE(column(b.get(), kSelect), QStringLiteral("20"));
    TestDatabase::exec(a.get(), QStringLiteral("COMMIT"));
    QCOMPARE(column(a.get(), kSelect), QStringLiteral("30"));
}

void TestErpServer::scratchListPurgesDeadSessions()
{
    m_db->exec(QStringLiteral("INSERT INTO karvo.clausula_in_sessao (sessao, chave, numero) "
                              "VALUES ('1.20000101000000000000', 1, 99)"));
    PgConnPtr fresh = m_db->connect();
    // The first use of the list in a session purges rows of sessions that are gone.
    QCOMPARE(column(fresh.get(), kSelect), QString());
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM karvo.clausula_in_sessao "
                                         "WHERE sessao = '1.20000101000000000000'")),
             QStringLiteral("0"));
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
    PGresult *r = PQexec(c.get(), "SELECT count(*) FROM karvo.clausula_in_sessao");
    QCOMPARE(PQresultStatus(r), PGRES_FATAL_ERROR);
    PQclear(r);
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
    QTest::newRow("ultimas por empresa e almoxarifado")
        << "(SELECT string_agg(codigo_empresa || '/' || codigo_almoxarifado || ':' || valor_unitario, ',' "
           "ORDER BY codigo_empresa, codigo_almoxarifado) FROM karvo_mat.ultimas_entradas_local('2026-12-31'))"
        << "1/10:12.0000,1/11:13.0000,2/20:9.0000";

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
    all.reset();
    QTRY_COMPARE(column(m_db->conn(), QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(ended)),
                 QStringLiteral("0"));
    TestDatabase::exec(c.get(), QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
    QCOMPARE(column(m_db->conn(), QStringLiteral("SELECT count(DISTINCT sessao) FROM karvo_fis.inconsistencia_contabilizacao_sessao")),
             QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestErpServer)
#include "tst_erpserver.moc"
