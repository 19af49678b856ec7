// Loads the real shared module through the host program: load, DBSync,
// report entry point, LibExit, unload, and the host's connection afterwards.
#include "support/TestDatabase.h"

#include <QProcess>
#include <QTest>

using consumo::test::TestDatabase;

// Runs the host program as a separate process against a test database and judges it by exit code,
// printed steps and the rows left in the session table. One database, made before the first test
// and dropped after the last, serves all the tests, so each must leave the session table empty for
// the others. A third check needs no host: it reads the dynamic symbols of the built library with
// nm. The paths of the programs and libraries hang on CONSUMO_BUILD_DIR, which has to be set for
// the run.
class TestHost : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadSyncExitUnload_data();
    void loadSyncExitUnload();
    void exportsExactlyThreeEntryPoints();
    void moduleThatTakesNoSessionRowsFails();

private:
    QString buildDir() const { return QString::fromUtf8(qgetenv("CONSUMO_BUILD_DIR")); }
    std::unique_ptr<TestDatabase> m_db;
};

void TestHost::initTestCase() { m_db = std::make_unique<TestDatabase>(QStringLiteral("host")); }
void TestHost::cleanupTestCase() { m_db.reset(); }

void TestHost::loadSyncExitUnload_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("sync only") << QStringList{"--no-report"};
    QTest::newRow("modeless report") << QStringList{"--modeless"};
}

void TestHost::loadSyncExitUnload()
{
    QFETCH(QStringList, args);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CONSUMO_HOST_EXIT"), QStringLiteral("1"));
    // The offscreen platform lets the host create its windows on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    // The row's own arguments come last, after the module, database and language common to both
    // rows.
    host.start(buildDir() + QStringLiteral("/host/consumo_host"),
               QStringList{QStringLiteral("--module"), buildDir() + QStringLiteral("/libconsumo_objeto_custo.so"),
                           QStringLiteral("--dbname"), m_db->name(), QStringLiteral("--language"),
                           QStringLiteral("2")} + args);
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    // The exit code has meaning only after a normal exit, so a crash is ruled out first. Both
    // output streams go into the failure message.
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
             qPrintable(out + QString::fromUtf8(host.readAllStandardError())));
    // Each step must appear somewhere in the output; their order is not checked.
    for (const char *step : {"module loaded", "DBSync done", "LibExit done", "module unloaded",
                             "host connection still usable"})
        QVERIFY2(out.contains(QLatin1String(step)), step);
    // DBSync consumed the rows the host wrote. The view shows only this
    // connection's rows, so the table underneath is read.
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from karvo.karvo_session_sessao")), QStringLiteral("0"));
}

void TestHost::exportsExactlyThreeEntryPoints()
{
    QProcess nm;
    // With these options nm lists only the dynamic symbols the library itself defines, one per
    // line as address, type and name.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    buildDir() + QStringLiteral("/libconsumo_objeto_custo.so")});
    QVERIFY(nm.waitForFinished(30000));
    QStringList symbols;
    for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "T" marks a global function in the code section. A line such as "0000000000001139 T
        // DBSync" gives "DBSync", while weak symbols (W) and data do not count as entry points.
        if (f.size() == 3 && f[1] == QLatin1String("T"))
            symbols << f[2];
    }
    symbols.sort();
    // The comparison is exact, so a function exported by accident fails it just as a missing entry
    // point does. The expected names stand in sorted order to match the sort above.
    QCOMPARE(symbols, (QStringList{"DBSync", "Ex_F_RConsumoObjetoCusto", "LibExit"}));
}

void TestHost::moduleThatTakesNoSessionRowsFails()
{
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(buildDir() + QStringLiteral("/host/consumo_host"),
               {QStringLiteral("--module"), buildDir() + QStringLiteral("/tests/host/libconsumo_fake_module.so"),
                QStringLiteral("--dbname"), m_db->name()});
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    const QString err = QString::fromUtf8(host.readAllStandardError());
    // The host has to notice the untouched rows itself and end with 1, since the fake DBSync
    // returns normally and reports nothing.
    QCOMPARE(host.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("DBSync failed")), qPrintable(err));
    QVERIFY(!out.contains(QStringLiteral("DBSync done")));
    QVERIFY(!out.contains(QStringLiteral("report closed")));   // no report without a session
    // The fake module left the host's rows in place. They are removed here because
    // loadSyncExitUnload expects a count of 0 in the same table.
    m_db->exec(QStringLiteral("delete from karvo.karvo_session_sessao"));
}

QTEST_GUILESS_MAIN(TestHost)
#include "tst_host.moc"
