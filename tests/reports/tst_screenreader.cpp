// The filter form as the Orca screen reader meets it: through Qt's AT-SPI
// bridge on a real accessibility bus, walked from outside the program by
// screen_reader_walk.py (pyatspi), every control a user reaches must have a
// name. Runs under a virtual X display with a D-Bus session of its own (see
// the CMakeLists beside this file).
#include "ReportFixture.h"

#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "reports/TF_RConsumoObjetoCusto.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

using namespace consumo;

class TestScreenReader : public QObject {
    Q_OBJECT

private slots:
    void filterFormReadThroughTheBus();
};

void TestScreenReader::filterFormReadThroughTheBus()
{
    // Without the bus or the display this proves nothing: fail, do not skip.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "sem barramento de sessão D-Bus");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));

    DisplayCheck::setWindowsOnAnyPlatform(true);
    ReportFixture fx(QStringLiteral("screenreader"));
    QStringList errors;
    ExceptionBoundary::setHandler([&errors](const QString &m) { errors << m; });
    TF_PesquisaGlobal5 single;
    TF_PesquisaGlobal5Report report;
    TF_RConsumoObjetoCusto form(TF_RConsumoObjetoCusto::SearchDialogs{&single, &report});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "a ponte de acessibilidade do Qt não ficou ativa", 20000);

    QProcess walker;
    walker.setProcessChannelMode(QProcess::SeparateChannels);
    const QString script = qEnvironmentVariable("CONSUMO_SOURCE_DIR") + QStringLiteral("/tests/reports/screen_reader_walk.py");
    walker.start(QStringLiteral("/usr/bin/python3"),
                 {script, QString::number(QCoreApplication::applicationPid()), form.windowTitle()});
    QVERIFY(walker.waitForStarted());
    // The walk asks this program over the bus: the event loop must go on meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(walker.state() == QProcess::NotRunning, 90000);
    const QString out = QString::fromUtf8(walker.readAllStandardOutput());
    const QString err = QString::fromUtf8(walker.readAllStandardError());
    qInfo().noquote() << out;
    QVERIFY2(walker.exitStatus() == QProcess::NormalExit && walker.exitCode() == 0,
             qPrintable(QStringLiteral("código %1\n%2\n%3").arg(walker.exitCode()).arg(out, err)));

    // Each line: role, name, states. Every field and box by its caption.
    QMultiHash<QString, QString> rolesByName;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() >= 2)
            rolesByName.insert(cells.at(1), cells.at(0));
    }
    QVERIFY(rolesByName.contains(form.windowTitle()));
    for (const char *name : {"Empresa", "Período: data inicial", "Período: data final", "Família", "Grupo",
                             "Material", "Almoxarifado", "Objeto Custo", "Resumo por Família",
                             "Resumo por Objeto de Custo", "Exibir Objeto de Custo", "Exibir Materiais",
                             "Exibir Detalhes", "Estoque", "Aplicação Direta (Materiais)",
                             "Aplicação Direta (Serviço)", "Custo Médio", "Última Compra", "Visualiza",
                             "Imprime", "Sair", "Pesquisar família", "Pesquisar almoxarifado"})
        QVERIFY2(rolesByName.contains(QString::fromUtf8(name)), name);
    QCOMPARE(rolesByName.value(QStringLiteral("Empresa")), QStringLiteral("combo box"));
    QCOMPARE(rolesByName.value(QStringLiteral("Família")), QStringLiteral("text"));
    QCOMPARE(rolesByName.value(QStringLiteral("Estoque")), QStringLiteral("check box"));
    QCOMPARE(rolesByName.value(QStringLiteral("Custo Médio")), QStringLiteral("radio button"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    ExceptionBoundary::setHandler({});
}

QTEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
