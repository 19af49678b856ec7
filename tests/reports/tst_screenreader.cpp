// The filter form as the Orca screen reader meets it: through Qt's AT-SPI
// bridge on a real accessibility bus, walked from outside the program by
// screen_reader_walk.py (pyatspi), every control a user reaches must have a
// name. Runs under a virtual X display with a D-Bus session of its own (see
// the CMakeLists beside this file).
#include "ReportFixture.h"

#include "support/LayoutRows.h"
#include "support/ModalDriver.h"

#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "base/MessageBoxes.h"
#include "engine/MemoryRowSource.h"
#include "engine/PagedDocument.h"
#include "engine/Report.h"
#include "forms/PageViewer.h"
#include "forms/TF_Preview.h"
#include "controls/TNumEdit.h"
#include "reports/TF_RConsumoObjetoCusto.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

using namespace consumo;

class TestScreenReader : public QObject {
    Q_OBJECT

private slots:
    void filterFormReadThroughTheBus();
    void pageAndMessagesAreAnnounced();
};

namespace {

// The events the accessibility layer hands the bridge while one test runs
// (the handler takes them instead of the bridge, so only briefly).
QList<QPair<QObject *, QAccessible::Event>> g_events;
void collectEvent(QAccessibleEvent *event)
{
    g_events.append({event->object(), event->type()});
}

int eventsFor(QObject *object, QAccessible::Event type)
{
    int n = 0;
    for (const auto &e : std::as_const(g_events))
        n += e.first == object && e.second == type ? 1 : 0;
    return n;
}

} // namespace

// A new page in the preview is a new name of the viewer, sent as it happens
// (a listener hears it whatever has the focus); a message box is an alert
// the moment it opens.
void TestScreenReader::pageAndMessagesAreAnnounced()
{
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
    MemoryRowSource rows(consumo::test::layoutRows(QStringLiteral("ppReport_FOM"), 600));
    Report report = Report::fromFile(QStringLiteral(":/layouts/ppReport_FOM.json"));
    report.setRowSource(&rows);
    TF_Preview preview;
    int named = -1;
    int alerts = -1;
    QString read;
    QAccessible::installUpdateHandler(collectEvent);
    consumo::test::whenModal([&](QWidget *) {
        QTRY_VERIFY(preview.Executed() && preview.document()->isComplete());
        g_events.clear();
        QTest::keyClick(preview.pageField(), Qt::Key_End, Qt::ControlModifier);
        named = eventsFor(preview.viewer(), QAccessible::NameChanged);
        consumo::test::whenModalOtherThan(&preview, [&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            alerts = eventsFor(box, QAccessible::Alert);
            read = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Value)
                + QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
            box->accept();
        });
        MessageBoxes::show(QMessageBox::Information, &preview, preview.windowTitle(),
                           QStringLiteral("Selecione pelo menos um Item!"));
        preview.close();
    });
    preview.Execute(report);
    QAccessible::installUpdateHandler(nullptr);
    QCOMPARE(named, 1);
    QCOMPARE(alerts, 1);
    QVERIFY2(read.contains(QStringLiteral("Selecione pelo menos um Item!")), qPrintable(read));
}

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
    // The first date is said by its caption, the second by its own name.
    for (const char *name : {"Empresa", "Período", "Período: data final", "Família", "Grupo",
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
