// The data module: session parameter rows, the connection of its own with its
// after-connect statements, and the controls' translation file.
#include "data/Query.h"
#include "data/TDataModule_Library.h"
#include "base/ExceptionBoundary.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace consumo;
using consumo::test::TestDatabase;

// The test database is created once and serves all the tests, while each data row builds a
// TDataModule_Library of its own. The constructor's folder argument decides whether a translation
// file is found, so tests about other things pass m_emptyFolder. Tests on session rows and the
// company attach the database's connection to Database1; afterConnect leaves it unattached,
// because there the module must connect by itself.
class TestDataModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sessionRows_data();
    void sessionRows();
    void sessionRowsAreConsumed();
    void afterConnect_data();
    void afterConnect();
    void setEmpresa_data();
    void setEmpresa();
    void translationFile();
    void translationFileEncodings_data();
    void translationFileEncodings();
    void unreadableTranslationFileIsReportedAndLoadingGoesOn_data();
    void unreadableTranslationFileIsReportedAndLoadingGoesOn();
    void missingTranslationFileIsSkipped();

private:
    std::unique_ptr<TestDatabase> m_db;
    // Must stay empty: a traducaodevexpress.ini written here would be loaded by each module built
    // on this folder.
    QTemporaryDir m_emptyFolder;
};

void TestDataModule::initTestCase() { m_db = std::make_unique<TestDatabase>(QStringLiteral("datamodule")); }
void TestDataModule::cleanupTestCase() { m_db.reset(); }
// Qt Test calls this before every data row, not just once per test function. Rows such as OTHER,
// which the module does not select, would otherwise still be in the table for the next case.
void TestDataModule::init() { m_db->exec(QStringLiteral("delete from karvo.karvo_session")); }

void TestDataModule::sessionRows_data()
{
    QTest::addColumn<QString>("rows");   // name|value|order, separated by ;
    QTest::addColumn<QString>("expected");
    // The row inserted second has n_value 1 and the first has 2, so the company line must come out
    // before the language line: n_value decides, not the order of insertion.
    QTest::newRow("prefix removed, n_value order")
        << "*BDE*LANGUAGE|2|2;*BDE*DEFAULT COMPANY|3|1" << "DEFAULT COMPANY=3\r\nLANGUAGE=2\r\n";
    QTest::newRow("prefix not at the start is not selected") << "X*BDE*LANGUAGE|2|1;OTHER|1|2" << "";
    // Each occurrence of the prefix is removed, not just the leading one: *BDE*A*BDE*B becomes AB.
    QTest::newRow("prefix twice loses both") << "*BDE*A*BDE*B|v|1" << "AB=v\r\n";
    QTest::newRow("empty value") << "*BDE*PASSWORD||1" << "PASSWORD=\r\n";
    // If the asterisks were taken as wildcards, xBDEx would match too and the result would not be
    // empty.
    QTest::newRow("asterisk is a plain character") << "xBDExLANGUAGE|2|1" << "";
    // Only the first = of a line parts name from value; the later ones belong to the value and are
    // written without escaping.
    QTest::newRow("value keeps its = signs") << "*BDE*SERVER NAME|host=a port=1|1"
                                             << "SERVER NAME=host=a port=1\r\n";
    QTest::newRow("prefix case matters") << "*bde*LANGUAGE|2|1" << "";
}

void TestDataModule::sessionRows()
{
    QFETCH(QString, rows);
    QFETCH(QString, expected);
    for (const QString &row : rows.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Unlike the split into rows, this one keeps empty parts, so "*BDE*PASSWORD||1" still
        // gives three fields with an empty f[1]. The fields go into the statement unescaped, so
        // test data must hold no single quote, nor | or ; inside a field.
        const QStringList f = row.split(QLatin1Char('|'));
        m_db->exec(QStringLiteral("insert into karvo.karvo_session (name, c_value, n_value) values ('%1', '%2', %3)")
                       .arg(f[0], f[1], f[2]));
    }
    TDataModule_Library dm(m_emptyFolder.path());
    dm.Database1().attach(m_db->conn());
    QCOMPARE(dm.LeParametrosSessao(), expected);
    // Only the module's rows are consumed.
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from karvo.karvo_session where name like '*BDE*%'")),
             QStringLiteral("0"));
}

void TestDataModule::sessionRowsAreConsumed()
{
    m_db->exec(QStringLiteral("insert into karvo.karvo_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)"));
    TDataModule_Library dm(m_emptyFolder.path());
    dm.Database1().attach(m_db->conn());
    QCOMPARE(dm.LeParametrosSessao(), QStringLiteral("LANGUAGE=3\r\n"));
    // Nothing is inserted between the two calls: the first one has removed the row it read, so the
    // second finds none and gives an empty text.
    QCOMPARE(dm.LeParametrosSessao(), QString());
}

void TestDataModule::afterConnect_data()
{
    QTest::addColumn<QString>("companyLine");
    QTest::addColumn<QString>("company");
    QTest::newRow("given") << "DEFAULT COMPANY=3" << "3";
    // 16 digits: more than a double carries to the server's numeric
    QTest::newRow("sixteen digits") << "DEFAULT COMPANY=1234567890123457" << "1234567890123457";
    // A missing, non-numeric or empty company does not stop the connection; company 1 is set
    // instead.
    QTest::newRow("missing") << "" << "1";
    QTest::newRow("not a number") << "DEFAULT COMPANY=abc" << "1";
    QTest::newRow("empty") << "DEFAULT COMPANY=" << "1";
}

void TestDataModule::afterConnect()
{
    QFETCH(QString, companyLine);
    QFETCH(QString, company);
    TDataModule_Library dm(m_emptyFolder.path());
    // No handle attached: the first query opens a connection of the module's own.
    dm.Database1().setParamsText(QStringLiteral("SERVER NAME=%1\r\n%2\r\n").arg(m_db->connectionString(), companyLine));
    // The query gets a name, not the module. It reaches Database1 through that name, so dm must
    // outlive the query's use.
    Query q(QStringLiteral("data_base"));
    // One row shows what the after-connect statements left in the session: the user, the company
    // and the date style.
    q.setSql(QStringLiteral("select current_user usuario, pkg_karvo.get_empresa() empresa, "
                            "current_setting('DateStyle') estilo"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("usuario")).asString(), QStringLiteral("karvo_user"));
    QCOMPARE(q.fieldByName(QStringLiteral("empresa")).asString(), company);
    QCOMPARE(q.fieldByName(QStringLiteral("estilo")).asString(), QStringLiteral("ISO, DMY"));
    // Connected but not attached proves that the module opened this connection and did not borrow
    // the test's handle.
    QVERIFY(dm.Database1().isConnected() && !dm.Database1().isAttached());
}

void TestDataModule::setEmpresa_data()
{
    QTest::addColumn<qint64>("company");
    QTest::newRow("small") << qint64(4);
    // A double holds this number exactly, but PostgreSQL keeps only 15 significant digits when it
    // casts double precision to numeric, which would give 1234567890123460.
    QTest::newRow("sixteen digits") << qint64(1234567890123457);
    // Up to this value a double can hold every whole number; 2^53 + 1 is the first it cannot.
    QTest::newRow("2^53") << qint64(9007199254740992);
}

void TestDataModule::setEmpresa()
{
    QFETCH(qint64, company);
    TDataModule_Library dm(m_emptyFolder.path());
    dm.Database1().attach(m_db->conn());
    dm.SetEmpresa(company);
    // The module works on the connection attached from m_db, so the company it set can be read
    // back through m_db.
    QCOMPARE(m_db->scalar(QStringLiteral("select pkg_karvo.get_empresa()")), QString::number(company));
}

void TestDataModule::translationFile()
{
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath(QStringLiteral("traducaodevexpress.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[English]\nCancel=Cancel\n[Portugues]\nCancel=Cancelar\n&Yes=&Sim\n");
    // Closing flushes the bytes to disk; the module reads the file in its constructor, on the next
    // line.
    f.close();
    TDataModule_Library dm(dir.path());
    QVERIFY(dm.cxLocalizer().isActive());
    // The index counts sections from zero: [English] is 0 and [Portugues] is 1.
    QCOMPARE(dm.cxLocalizer().languageIndex(), 1);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sim"));
    // The file has no &No key, so the source text comes back unchanged.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&No"));
}

void TestDataModule::translationFileEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << QByteArray("[English]\n&No=No\n[Portugues]\n&No=N\xc3\xa3o\n");
    // Unless the mark is skipped, it sticks to the front of [English] and the first line no longer
    // starts with a bracket.
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbf[English]\n&No=No\n[Portugues]\n&No=N\xc3\xa3o\n");
    // The byte E3 opens a three-byte sequence in UTF-8, but a plain "o" follows. The file is
    // therefore not valid UTF-8, which is how it can be told from the rows above.
    QTest::newRow("Latin-1") << QByteArray("[English]\n&No=No\n[Portugues]\n&No=N\xe3o\n");
    // Here the section name itself is accented, so the Portuguese section must be found both as
    // Portugues and as Português.
    QTest::newRow("Latin-1, CR LF") << QByteArray("[English]\r\n&No=No\r\n[Portugu\xeas]\r\n&No=N\xe3o\r\n");
}

void TestDataModule::translationFileEncodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath(QStringLiteral("traducaodevexpress.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TDataModule_Library dm(dir.path());
    QVERIFY(dm.cxLocalizer().isActive());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("Não"));
}

void TestDataModule::unreadableTranslationFileIsReportedAndLoadingGoesOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A folder under the file's name cannot be read as a file.
    QTest::newRow("folder") << "folder" << "Não foi possível ler";
    // A named pipe nobody writes to: opening it for reading would wait forever.
    QTest::newRow("named pipe") << "pipe" << "Não foi possível ler";
    // A huge file would hold start-up and memory hostage.
    QTest::newRow("over 1 MiB") << "huge" << "passa de 1 MiB";
}

void TestDataModule::unreadableTranslationFileIsReportedAndLoadingGoesOn()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (kind == QLatin1String("pipe")) {
        // mkfifo takes the path as file system bytes, hence encodeName. It returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else {
        // A valid file in its first bytes, one byte over the limit in all.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Portugues]\n[Portugues]\n&No=Não\n");
        // Growing the file to 1048577 bytes pads it with zeros. The QFile closes at the end of
        // this block, before the module reads the path.
        QVERIFY(f.resize(1024 * 1024 + 1));
    }
    QStringList shown;
    // The handler is set before the module is built because loading, and thus the report, happens
    // in the constructor. It is cleared right after, since the lambda refers to the local list
    // shown.
    ExceptionBoundary::setHandler([&](const QString &m) { shown << m; });
    TDataModule_Library dm(dir.path());
    ExceptionBoundary::setHandler({});
    // Exactly one report, and the constructor has returned: the failure neither escapes as an
    // exception nor is reported twice.
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().contains(QStringLiteral("traducaodevexpress.ini")));
    QVERIFY2(shown.first().contains(reason), qPrintable(shown.first()));
    QVERIFY(!dm.cxLocalizer().isActive());
}

void TestDataModule::missingTranslationFileIsSkipped()
{
    QStringList shown;
    ExceptionBoundary::setHandler([&](const QString &m) { shown << m; });
    TDataModule_Library dm(m_emptyFolder.path());
    ExceptionBoundary::setHandler({});
    // Having no file is a normal case, unlike one that cannot be read: the localizer stays
    // inactive and nobody is told.
    QVERIFY(shown.isEmpty());
    QVERIFY(!dm.cxLocalizer().isActive());
    // translationFile ran earlier and had this text as "Cancelar", so the check also shows that a
    // destroyed module leaves no translation behind.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// Translators are installed in the application object, which this macro creates before the tests
// run.
QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
