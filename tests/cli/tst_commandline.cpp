// Every number the batch program's options take, as a table: the widest value
// each accepts, exactly, and what each refuses, with its message.
#include "cli/CommandLine.h"
#include "cli/UsageError.h"

#include <QTest>

using namespace consumo;

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void codes_data();
    void codes();
};

void TestCommandLine::codes_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expected");   // the code the filter carries
    QTest::addColumn<QString>("refusal");   // empty: accepted

    const QString notWhole = QStringLiteral("Valor inválido para --%1: \"%2\" (um código, número inteiro).");
    const QString tooWide = QStringLiteral("Valor inválido para --%1: \"%2\" (o código passa de 9007199254740992, o maior "
                                           "que o campo comporta).");
    for (const char *option : {"empresa", "familia", "grupo", "material", "almoxarifado"}) {
        const QString o = QString::fromLatin1(option);
        const auto row = [&](const char *name, const QString &value, qint64 expected, const QString &refusal) {
            QTest::addRow("--%s %s", option, name) << o << value << expected << refusal;
        };
        row("zero", "0", 0, "");
        row("widest", "9007199254740992", Q_INT64_C(9007199254740992), "");
        row("widest negative", "-9007199254740992", Q_INT64_C(-9007199254740992), "");
        row("blanks around", " 42 ", 42, "");
        row("one beyond the widest", "9007199254740993", 0, tooWide.arg(o, "9007199254740993"));
        row("one beyond, negative", "-9007199254740993", 0, tooWide.arg(o, "-9007199254740993"));
        row("largest 64-bit", "9223372036854775807", 0, tooWide.arg(o, "9223372036854775807"));
        row("beyond 64 bits", "9223372036854775808", 0, notWhole.arg(o, "9223372036854775808"));
        row("a fraction", "1,5", 0, notWhole.arg(o, "1,5"));
        row("a decimal point", "1.0", 0, notWhole.arg(o, "1.0"));
        row("exponent", "1e3", 0, notWhole.arg(o, "1e3"));
        row("hexadecimal", "0x10", 0, notWhole.arg(o, "0x10"));
        row("grouped", "1.234", 0, notWhole.arg(o, "1.234"));
        row("empty", "", 0, notWhole.arg(o, ""));
        row("full-width digits", QString::fromUtf8("１２"), 0, notWhole.arg(o, QString::fromUtf8("１２")));
    }
}

void TestCommandLine::codes()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(qint64, expected);
    QFETCH(QString, refusal);
    const QStringList arguments{QStringLiteral("consumo-relatorio"), QStringLiteral("--saida"), QStringLiteral("r.csv"),
                                QStringLiteral("--") + option, value};
    try {
        const BatchOptions parsed = CommandLine::parse(arguments, QDate(2026, 3, 31));
        QVERIFY2(refusal.isEmpty(), "accepted");
        const ReportFilter &f = parsed.filter;
        const qint64 carried = option == QLatin1String("empresa") ? f.company
                               : option == QLatin1String("familia") ? f.family.value
                               : option == QLatin1String("grupo")   ? f.group.value
                               : option == QLatin1String("material") ? f.material.value
                                                                     : f.warehouse.value;
        // Exactly the code given: the filter's number holds it without rounding.
        QCOMPARE(carried, expected);
    } catch (const UsageError &e) {
        QCOMPARE(e.message(), refusal);
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
