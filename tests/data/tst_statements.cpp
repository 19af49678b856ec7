/*
 * Checks how a statement resource becomes the SQL text that is used: plain reading, included
 * fragments, blocks, markers, and the faults that must throw. The small cases go through read(),
 * which builds both the resource path and the message expected when the resource is missing. The
 * two report tests call readStatement directly on the ":/sql/" resources and share the list
 * kReportStatements. The last of them also needs the files that the build writes, found through an
 * environment variable.
 */
#include "data/Statements.h"
#include "base/ProgrammingError.h"

#include <QtTest>

using consumo::ModuleError;
using consumo::ProgrammingError;
using consumo::readStatement;

// The one reader of statement resources, on the statements of
// tests/data/statements (resource prefix "/test-sql").
class TestStatements : public QObject {
    Q_OBJECT

private slots:
    void plainTextIsKept();
    void trailingLineEndsAreDropped();
    void missingResourceThrowsTheCallersMessage();
    void includeIndentsAndFillsValues();
    void blocksFillWholeLinesAndInlineMarkers();
    void blocksMayHoldDirectives();
    void faultyDirectivesThrow_data();
    void faultyDirectivesThrow();
    void reportStatementsAreWhole();
    void reviewCopiesFollowTheSources();
};

namespace {
// The second argument is the message readStatement throws when there is no such resource, so
// "nenhum" must fail with "sem nenhum".
QString read(const QString &name)
{
    return readStatement(QStringLiteral(":/test-sql/%1.sql").arg(name), QStringLiteral("sem %1").arg(name));
}
} // namespace

void TestStatements::plainTextIsKept() { QCOMPARE(read("plain"), QStringLiteral("SELECT 1")); }

void TestStatements::trailingLineEndsAreDropped() { QCOMPARE(read("trailing"), QStringLiteral("SELECT 1")); }

void TestStatements::missingResourceThrowsTheCallersMessage()
{
    try {
        read("nenhum");
        QFAIL("no exception");
    } catch (const ModuleError &e) {
        QCOMPARE(e.message(), QStringLiteral("sem nenhum"));
    }
}

void TestStatements::includeIndentsAndFillsValues()
{
    // The whole text is compared, so line breaks and leading spaces count as much as the words: a
    // shifted OR line fails the test.
    QCOMPARE(read("whole"), QStringLiteral("SELECT A,\n"
                                           "       B\n"
                                           "  FROM T\n"
                                           " WHERE X = 1\n"
                                           "   AND (T.C = 2\n"
                                           "          OR T.C IS NULL)\n"
                                           "   AND TRUE"));
}

void TestStatements::blocksFillWholeLinesAndInlineMarkers()
{
    QCOMPARE(read("blocks"), QStringLiteral("SELECT\n"
                                            "    'R' TIPO,\n"
                                            "       A,\n"
                                            "       B,\n"
                                            "       Q * COALESCE(V, 0) VALOR\n"
                                            "      FROM T"));
}

void TestStatements::blocksMayHoldDirectives()
{
    // Here the filled block sits inside the parentheses of the outer select, and no directive of
    // its own may be left in the result.
    QCOMPARE(read("nested"), QStringLiteral("SELECT *\n"
                                            "  FROM (\n"
                                            "    SELECT 1 WHERE TRUE\n"
                                            "      AND TRUE\n"
                                            "      AND FALSE\n"
                                            "       ) X"));
}

// Each row names a faulty statement and a part of the message it must cause.
void TestStatements::faultyDirectivesThrow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing fragment") << "missingfragment" << "fragmento não encontrado";
    QTest::newRow("marker without value") << "unfilled" << "marcador {{chaves}} sem valor";
    // A value given but not used is a fault too, so a misspelt marker name shows up from either
    // side.
    QTest::newRow("value not used") << "unused" << "valor \"coluna\" não usado";
    QTest::newRow("name outside the folder") << "outside" << "nome de fragmento inválido";
    QTest::newRow("unknown directive") << "unknown" << "diretiva desconhecida";
    // A fragment that includes itself must end in an exception and not in endless recursion.
    QTest::newRow("includes itself") << "self" << "fragmentos aninhados demais";
    QTest::newRow("begin without end") << "unended" << "\"@begin\" sem \"@end\"";
}

void TestStatements::faultyDirectivesThrow()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    try {
        read(name);
        QFAIL("no exception");
    } catch (const ProgrammingError &e) {
        // Only a part of the message is compared, so the rest of its wording may change. The full
        // text is printed when the part is missing.
        QVERIFY2(e.message().contains(message), e.what());
    }
}

namespace {
const char *const kReportStatements[] = {"Q_Relatorio", "Q_RelatorioDetalhe", "Q_RelatorioObjetoCusto",
                                         "Q_RelatorioObjetoCustoDetalhe"};
}

// Every report statement reads whole: no directive or marker is left in it.
void TestStatements::reportStatementsAreWhole()
{
    for (const char *name : kReportStatements) {
        const QString text = readStatement(QStringLiteral(":/sql/%1.sql").arg(QLatin1String(name)), QString());
        QVERIFY2(!text.contains(QLatin1String("@include")) && !text.contains(QLatin1String("@begin"))
                     && !text.contains(QLatin1String("{{")),
                 name);
        // The check above would also pass on an empty text. This one asks for a piece of SQL that
        // has to be there.
        QVERIFY2(text.contains(QLatin1String("SELECT ARVORE.CODIGO_OBJETO_CUSTO FROM ARVORE))))")), name);
    }
}

// The whole statements the build writes for review (build/sql/) are the text
// the module reads from the sources now, under a comment head.
void TestStatements::reviewCopiesFollowTheSources()
{
    // If the variable is not set, the folder becomes "/sql/", and the failure to open shows that
    // path.
    const QString folder = qEnvironmentVariable("CONSUMO_BUILD_DIR") + QStringLiteral("/sql/");
    for (const char *name : kReportStatements) {
        QFile file(folder + QLatin1String(name) + QStringLiteral(".sql"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString copy = QString::fromUtf8(file.readAll());
        const QString text = readStatement(QStringLiteral(":/sql/%1.sql").arg(QLatin1String(name)), QString());
        // Expected layout: head, line end, statement, line end. This must hold before the next
        // step cuts by length.
        QVERIFY2(copy.endsWith(QLatin1Char('\n') + text + QLatin1Char('\n')), name);
        // The 2 stands for the two line ends. With "-- a", "-- b" and "SELECT 1" on three ended
        // lines, 19 - 8 - 2 = 9 characters remain, which are the two head lines.
        const QStringList head = copy.left(copy.size() - text.size() - 2).split(QLatin1Char('\n'));
        QVERIFY2(!head.isEmpty(), name);
        // An empty head splits into one empty line, so a copy without a head fails here, as does a
        // blank line within the head.
        for (const QString &line : head)
            QVERIFY2(line.startsWith(QLatin1String("-- ")), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
