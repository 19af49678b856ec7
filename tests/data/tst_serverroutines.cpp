// The server helper routines against the real server.
#include "data/Database.h"
#include "base/DatabaseError.h"
#include "data/Query.h"
#include "data/ServerRoutines.h"
#include "base/ModuleError.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QTimeZone>
#include <memory>

using namespace consumo;
using consumo::test::TestDatabase;

// Slots run in the order they are declared here and share one session, so a setting or row left by
// one is seen by the next.
class TestServerRoutines : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void dataServidorAndUsuario();
    void dataServidorIsTheServersWallClock();
    void dataServidorRunsOnInsideAHostTransaction();
    void empresaAtual();
    void nomeEmpresa_data();
    void nomeEmpresa();
    void logotipo_data();
    void logotipo();
    void buscaValorStatement_data();
    void buscaValorStatement();
    void buscaValor_data();
    void buscaValor();
    void valorConfiguracao();
    void insereClausulaIn_data();
    void insereClausulaIn();
    void insereClausulaInRejects_data();
    void insereClausulaInRejects();
    void insereClausulaInTakesAnIntegerField();
    void limpaClausulaIn();
    void serverErrorPropagates();

private:
    std::unique_ptr<TestDatabase> m_db;
    // Declared after m_db, so that it is also destroyed before the database whose connection it
    // uses.
    std::unique_ptr<Database> m_alias;
};

namespace {
// Draws a red 4 by 3 picture and returns it as a bytea literal for use inside an SQL text. The
// format argument decides the encoding, so the same picture can be stored as a bitmap and as a
// PNG.
QString bmpHex(const char *format)
{
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    // The doubled backslash reaches the server as a single one, which starts PostgreSQL's hex form
    // of bytea.
    return QStringLiteral("'\\x%1'::bytea").arg(QString::fromLatin1(bytes.toHex()));
}
} // namespace

// Sets up the rows that the later slots look up by number: companies 901 to 904 and the table
// public.dupla. The delete clears these codes first, so that the insert cannot meet rows already
// there.
void TestServerRoutines::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(QStringLiteral("serverroutines"));
    m_db->exec(QStringLiteral(
        "delete from karvo_fis.empresa where codigo_empresa between 901 and 905;"
        "insert into karvo_fis.empresa (codigo_empresa, razao_social, logotipo) values"
        " (901, 'Indústria de Calçados São João ltda', %1),"
        " (902, 'sem logo', null),"
        " (903, 'logo png', %2),"
        " (904, 'logo lixo', '\\x00010203'::bytea);"
        "create table public.dupla (codigo numeric, nome text, grupo numeric);"
        "insert into public.dupla values (1, 'primeiro', 10), (1, 'segundo', 20), (2, 'outro', 10);")
                   .arg(bmpHex("BMP"), bmpHex("PNG")));
    // The routines under test take no connection argument. Attaching this Database to the test's
    // own connection puts them in the same session as m_db, which is why settings made with
    // m_db->exec are seen by them.
    m_alias = std::make_unique<Database>(QStringLiteral("Data_Base"));
    m_alias->attach(m_db->conn());
}

void TestServerRoutines::cleanupTestCase()
{
    // The alias goes first, because it is attached to the connection that m_db provides.
    m_alias.reset();
    m_db.reset();
}

void TestServerRoutines::dataServidorAndUsuario()
{
    const QDateTime server = DataServidor();
    QVERIFY(server.isValid());
    // Two minutes leave room for a small difference between the two clocks, yet a time zone
    // mistake of an hour or more still fails.
    QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 120);
    // The result is expected in whole seconds.
    QCOMPARE(server.time().msec(), 0);
    // The login, not the role the session may have switched to.
    m_db->exec(QStringLiteral("set role karvo_user"));
    QCOMPARE(UsuarioAtual(), m_db->scalar(QStringLiteral("select session_user")));
    // Gives the session its login role back, since the slots that follow use the same connection.
    m_db->exec(QStringLiteral("reset role"));
}

void TestServerRoutines::dataServidorIsTheServersWallClock()
{
    // A host session whose zone is neither the workstation's nor UTC, writing dates its own way.
    m_db->exec(QStringLiteral("set TimeZone = 'Asia/Tokyo'; set DateStyle = 'German'"));
    const QDateTime server = DataServidor();
    // Reset before the checks: a failing QVERIFY returns at once and would leave the zone and the
    // date style set for later slots.
    m_db->exec(QStringLiteral("reset TimeZone; reset DateStyle"));
    QVERIFY(server.isValid());
    // Tokyo has no daylight saving, so the offset is 9 * 3600 = 32400 seconds on any day of the
    // year.
    QCOMPARE(server.offsetFromUtc(), 9 * 3600);
    const QDateTime tokyo = QDateTime::currentDateTimeUtc().addSecs(9 * 3600);
    // Both readings are relabelled as UTC, so this compares the digits on the clock and not the
    // instants.
    QVERIFY(qAbs(QDateTime(server.date(), server.time(), QTimeZone::utc()).secsTo(
                QDateTime(tokyo.date(), tokyo.time(), QTimeZone::utc()))) < 120);
    // This one compares instants. Right digits with a wrong offset would pass the check above and
    // fail here.
    QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 120);
}

void TestServerRoutines::dataServidorRunsOnInsideAHostTransaction()
{
    // The host may keep a transaction open; the server's clock still moves.
    m_db->exec(QStringLiteral("begin"));
    // PostgreSQL's now() stands still from the start of a transaction. A result based on it would
    // stay equal to this first one until the rollback.
    const QDateTime first = DataServidor();
    // The value has whole seconds, so it may take about a second to become greater. QTRY_VERIFY
    // asks again until then or until its timeout.
    QTRY_VERIFY(DataServidor() > first);
    m_db->exec(QStringLiteral("rollback"));
}

void TestServerRoutines::empresaAtual()
{
    // The last argument, false, makes the setting last for the session and not just for the
    // current transaction.
    m_db->exec(QStringLiteral("select set_config('karvo.empresa', '', false)"));
    QCOMPARE(EmpresaAtual(), QVariant(0));
    m_db->exec(QStringLiteral("select pkg_karvo.set_empresa(902)"));
    QCOMPARE(EmpresaAtual(), QVariant(902));
    // QVariant compares numbers of different types by value, so the comparison above would also
    // accept a 64-bit 902. The type needs its own check.
    QCOMPARE(EmpresaAtual().typeId(), int(QMetaType::Int));
}

void TestServerRoutines::nomeEmpresa_data()
{
    QTest::addColumn<qint64>("codigo");
    QTest::addColumn<QString>("nome");
    QTest::newRow("zero is all") << qint64(0) << "<Todas>";
    QTest::newRow("negative is all") << qint64(-3) << "<Todas>";
    // An unknown code gives an empty name, not the text for all companies.
    QTest::newRow("no such company") << qint64(999999) << "";
    // The name stored as "Indústria de Calçados São João ltda" comes back with ú, ç and ã still in
    // lower case. A Unicode upper-casing such as QString::toUpper would change them and fail this
    // row.
    QTest::newRow("only a to z change case") << qint64(901) << "INDúSTRIA DE CALçADOS SãO JOãO LTDA";
}

void TestServerRoutines::nomeEmpresa()
{
    QFETCH(qint64, codigo);
    QFETCH(QString, nome);
    QCOMPARE(NomeEmpresa(codigo), nome);
}

void TestServerRoutines::logotipo_data()
{
    QTest::addColumn<QString>("empresa");
    QTest::addColumn<bool>("hasLogo");
    QTest::newRow("bitmap") << "901" << true;
    QTest::newRow("null logo") << "902" << false;
    // The bytes are a valid picture, but of another format: a PNG counts as no logo instead of
    // being decoded.
    QTest::newRow("png is not a bitmap") << "903" << false;
    QTest::newRow("garbage") << "904" << false;
    // The session may point at a company that has no row; that too is no logo and not an error.
    QTest::newRow("no row for the company") << "999999" << false;
}

void TestServerRoutines::logotipo()
{
    QFETCH(QString, empresa);
    QFETCH(bool, hasLogo);
    // LogotipoEmpresa takes no argument and goes by the session's current company, so this must
    // run before it.
    m_db->exec(QStringLiteral("select pkg_karvo.set_empresa(%1)").arg(empresa));
    const std::optional<QImage> logo = LogotipoEmpresa();
    QCOMPARE(logo.has_value(), hasLogo);
    // Size and colour are those drawn in bmpHex, which shows that the picture was decoded and not
    // merely found.
    if (hasLogo) {
        QCOMPARE(logo->size(), QSize(4, 3));
        QCOMPARE(QColor(logo->pixel(0, 0)), QColor(Qt::red));
    }
}

void TestServerRoutines::buscaValorStatement_data()
{
    QTest::addColumn<QString>("condicao");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no condition") << "" << QStringList{"SELECT nome FROM t WHERE codigo = :1"};
    // The parentheses keep an OR inside the condition from escaping the key test. Without them "a
    // = 1 OR b = 2" would also match rows with another codigo, because AND binds tighter.
    QTest::newRow("condition in parentheses")
        << "grupo = 10" << QStringList{"SELECT nome FROM t WHERE codigo = :1", "AND (grupo = 10)"};
}

void TestServerRoutines::buscaValorStatement()
{
    QFETCH(QString, condicao);
    QFETCH(QStringList, lines);
    QCOMPARE(buscaValorLines(QStringLiteral("t"), QStringLiteral("nome"), QStringLiteral("codigo"), condicao), lines);
}

void TestServerRoutines::buscaValor_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("condicao");
    QTest::addColumn<QVariant>("expected");
    // The key arrives as a double and must still match the numeric code 2.
    QTest::newRow("float code") << QVariant(2.0) << "" << QVariant(QStringLiteral("outro"));
    // Code 1 has two rows, primeiro and segundo. The first is returned and the second does not
    // raise an error.
    QTest::newRow("first of two rows") << QVariant(1.0) << "" << QVariant(QStringLiteral("primeiro"));
    QTest::newRow("with condition") << QVariant(1.0) << "grupo = 20" << QVariant(QStringLiteral("segundo"));
    // No row gives an invalid QVariant, not an empty text or a zero.
    QTest::newRow("no row") << QVariant(7.0) << "" << QVariant();
    // The code 2 exists but with grupo 10, so the key and the condition must hold together.
    QTest::newRow("condition leaves none") << QVariant(2.0) << "grupo = 20" << QVariant();
    // A text key is accepted for a numeric column.
    QTest::newRow("text key") << QVariant(QStringLiteral("2")) << "" << QVariant(QStringLiteral("outro"));
}

void TestServerRoutines::buscaValor()
{
    QFETCH(QVariant, valor);
    QFETCH(QString, condicao);
    QFETCH(QVariant, expected);
    // The table is created in the same order as the rows are expected back.
    const QVariant v = BuscaValor(QStringLiteral("public.dupla"), QStringLiteral("nome"), QStringLiteral("codigo"),
                                  condicao, valor);
    QCOMPARE(v, expected);
}

void TestServerRoutines::valorConfiguracao()
{
    // There is no where clause, so the value is the same whichever row is read.
    m_db->exec(QStringLiteral("update karvo.config_karvo set plano_contas_unificado = 1"));
    // The name is given with a capital while the update writes it in lower case; the case must not
    // matter.
    QCOMPARE(ValorConfiguracao(QStringLiteral("Plano_contas_unificado")).toInt(), 1);
}

void TestServerRoutines::insereClausulaIn_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("32-bit integer") << QVariant(int(10)) << "numero" << "10";
    // fromValue keeps the type as short. Passed to the QVariant constructor, it would be promoted
    // to int and the row would test the same as the one above.
    QTest::newRow("16-bit integer") << QVariant::fromValue(short(-7)) << "numero" << "-7";
    // 200 does not fit a signed byte, where it would turn into -56, and it must not be stored as a
    // character either.
    QTest::newRow("byte") << QVariant::fromValue(uchar(200)) << "numero" << "200";
    QTest::newRow("double with fraction") << QVariant(1234.25) << "numero" << "1234.25";
    QTest::newRow("date") << QVariant(QDate(2026, 3, 4)) << "data" << "2026-03-04 00:00:00";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))) << "data"
                               << "2026-03-04 05:06:07";
    QTest::newRow("unicode string") << QVariant(QStringLiteral("São Paulo")) << "caracter" << "São Paulo";
    // Every integer type is a number, whatever its width or sign.
    QTest::newRow("64-bit integer") << QVariant(Q_INT64_C(-9007199254740993)) << "numero" << "-9007199254740993";
    // Above 2147483647, so reading it as a signed 32-bit integer would make it negative.
    QTest::newRow("unsigned 32-bit") << QVariant(4000000000u) << "numero" << "4000000000";
    // The largest unsigned 64-bit number, 2^64 - 1. Passed through a signed 64-bit integer it
    // would become -1.
    QTest::newRow("unsigned 64-bit") << QVariant(Q_UINT64_C(18446744073709551615)) << "numero"
                                     << "18446744073709551615";
    QTest::newRow("unsigned 16-bit") << QVariant::fromValue(ushort(65535)) << "numero" << "65535";
    QTest::newRow("signed byte") << QVariant::fromValue(qint8(-5)) << "numero" << "-5";
    // long is a type of its own to QMetaType, apart from int and long long, even where the width
    // is the same.
    QTest::newRow("long") << QVariant::fromValue(long(123456)) << "numero" << "123456";
    // Where clocks jumped from 00:00 to 01:00 on this day, a local QDateTime at midnight does not
    // exist. The date must be stored without going through one.
    QTest::newRow("date without a local midnight") << QVariant(QDate(2018, 11, 4)) << "data" << "2018-11-04 00:00:00";
    // The value is marked as UTC and stored with the same digits; converting it to local time
    // would change the hour or the day.
    QTest::newRow("wall clock in a local gap") << QVariant(QDateTime(QDate(2018, 11, 4), QTime(0, 30), QTimeZone::utc()))
                                                << "data" << "2018-11-04 00:30:00";
}

void TestServerRoutines::insereClausulaIn()
{
    QFETCH(QVariant, valor);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    // The selects below have no where clause, so the row just inserted must be the only one in the
    // table.
    LimpaClausulaIn(1);
    InsereClausulaIn(1, valor);
    // concat_ws leaves out null arguments. For 10 in numero the result is "1|10", and a value in a
    // second column would add a further part.
    const QString row = m_db->scalar(QStringLiteral(
        "select concat_ws('|', chave, numero, to_char(data, 'YYYY-MM-DD HH24:MI:SS'), caracter) from karvo.clausula_in"));
    // A plain cast to text would follow the session's DateStyle, so the date column is written
    // with a fixed pattern.
    const QString value = m_db->scalar(QStringLiteral("select %1::text from karvo.clausula_in").arg(
        column == QLatin1String("data") ? QStringLiteral("to_char(data, 'YYYY-MM-DD HH24:MI:SS')") : column));
    QCOMPARE(value, stored);
    QCOMPARE(row, QStringLiteral("1|") + stored);   // the other two columns stay null
}

void TestServerRoutines::insereClausulaInRejects_data()
{
    QTest::addColumn<QVariant>("valor");
    // A bool would convert to 1 without complaint, but it is not taken as a number.
    QTest::newRow("boolean") << QVariant(true);
    QTest::newRow("null") << QVariant();
    // This one has a type, unlike the row above, but no value. Checking the type alone would let
    // it through.
    QTest::newRow("null string") << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("list") << QVariant(QVariantList{1, 2});
}

void TestServerRoutines::insereClausulaInRejects()
{
    QFETCH(QVariant, valor);
    LimpaClausulaIn(1);
    try {
        InsereClausulaIn(1, valor);
        // Reached when no exception came. QFAIL records the failure and returns; it does not
        // throw, so the catch below cannot swallow it.
        QFAIL("accepted");
    } catch (const ModuleError &e) {
        QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
    }
    // The refusal must come before anything is written, so the table is still empty.
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from karvo.clausula_in")), QStringLiteral("0"));
}

void TestServerRoutines::insereClausulaInTakesAnIntegerField()
{
    // Integer columns come back as 64-bit integers.
    Query q;
    q.setSql(QStringLiteral("select 42::integer codigo"));
    q.open();
    LimpaClausulaIn(1);
    // The value goes from the query field to the routine without a conversion, as a caller would
    // pass it.
    InsereClausulaIn(1, q.fieldByName(QStringLiteral("codigo")).value());
    QCOMPARE(m_db->scalar(QStringLiteral("select numero from karvo.clausula_in where chave = 1")), QStringLiteral("42"));
}

// Clearing one key must leave the others alone. The row 2:7 stays behind at the end, so slots that
// read the whole table, such as insereClausulaIn, have to be declared before this one.
void TestServerRoutines::limpaClausulaIn()
{
    LimpaClausulaIn(1);
    LimpaClausulaIn(2);
    InsereClausulaIn(1, 5);
    InsereClausulaIn(1, 6);
    InsereClausulaIn(2, 7);
    LimpaClausulaIn(1);
    QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(chave || ':' || numero, ',') from karvo.clausula_in")),
             QStringLiteral("2:7"));
}

// An error raised by the server must reach the caller as DatabaseError, and not be turned into the
// empty result that stands for no row.
void TestServerRoutines::serverErrorPropagates()
{
    QVERIFY_THROWS_EXCEPTION(DatabaseError, BuscaValor(QStringLiteral("tabela_inexistente"), QStringLiteral("a"),
                                                       QStringLiteral("b"), QString(), 1));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ValorConfiguracao(QStringLiteral("coluna_inexistente")));
}

QTEST_GUILESS_MAIN(TestServerRoutines)
#include "tst_serverroutines.moc"
