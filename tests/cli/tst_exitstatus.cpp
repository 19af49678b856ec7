// The batch program's exit status and message for each kind of failure, among
// them faults of the program itself provoked through the data layer.
#include "cli/ExitStatus.h"
#include "cli/UsageError.h"
#include "base/DatabaseError.h"
#include "base/FileWriteError.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "export/ExportError.h"
#include "reports/ReportStop.h"

#include <QTest>
#include <functional>

using namespace consumo;

using Failing = std::function<void()>;
Q_DECLARE_METATYPE(Failing)

class TestExitStatus : public QObject {
    Q_OBJECT

private slots:
    void failures_data();
    void failures();
};

void TestExitStatus::failures_data()
{
    QTest::addColumn<Failing>("failing");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("bad option") << Failing([] { throw UsageError(QStringLiteral("Opção desconhecida: 'mes'.")); })
                                << 2 << "Opção desconhecida: 'mes'.";
    QTest::newRow("refused filter") << Failing([] { throw ReportStop(QStringLiteral("Selecione pelo menos um Item!")); })
                                    << 2 << "Selecione pelo menos um Item!";
    QTest::newRow("server error")
        << Failing([] { throw DatabaseError(QStringLiteral("relation \"x\" does not exist"), QStringLiteral("42P01")); })
        << 3 << "relation \"x\" does not exist";
    QTest::newRow("file not written")
        << Failing([] { throw FileWriteError(QStringLiteral("Não foi possível gravar o arquivo r.csv."), "r.csv"); })
        << 4 << "Não foi possível gravar o arquivo r.csv.";
    QTest::newRow("rows that do not fit")
        << Failing([] { throw ExportError(QStringLiteral("Linhas demais para uma planilha.")); }) << 4
        << "Linhas demais para uma planilha.";
    QTest::newRow("anything else") << Failing([] { throw std::runtime_error("bad_alloc"); }) << 1 << "bad_alloc";
    // Faults of the program, not of the server: each the data layer's own.
    QTest::newRow("unknown alias") << Failing([] {
        Query q(QStringLiteral("Base_Inexistente"));
        q.setSql(QStringLiteral("select 1"));
        q.open();
    }) << 5 << "Erro interno do programa: Banco de dados 'Base_Inexistente' não encontrado.";
    QTest::newRow("unknown parameter") << Failing([] {
        Query q;
        q.setSql(QStringLiteral("select :a"));
        q.paramByName(QStringLiteral("b"));
    }) << 5 << "Erro interno do programa: Parâmetro 'b' não encontrado.";
    QTest::newRow("unknown field") << Failing([] { Query().fieldByName(QStringLiteral("codigo")); })
                                   << 5 << "Erro interno do programa: Campo 'codigo' não encontrado.";
    QTest::newRow("statement not built in") << Failing([] { dataStatement(QStringLiteral("Q_Inexistente")); })
                                            << 5 << "Erro interno do programa: Comando SQL \"Q_Inexistente\" não encontrado.";
}

void TestExitStatus::failures()
{
    QFETCH(Failing, failing);
    QFETCH(int, status);
    QFETCH(QString, message);
    try {
        failing();
        QFAIL("nothing thrown");
    } catch (...) {
        const ExitStatus exit = ExitStatus::of(std::current_exception());
        QCOMPARE(exit.code, status);
        QCOMPARE(exit.message, message);
    }
}

QTEST_GUILESS_MAIN(TestExitStatus)
#include "tst_exitstatus.moc"
