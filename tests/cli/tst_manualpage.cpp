// The manual pages of consumo-relatorio: the Portuguese one against its
// --help (every option group and option of the help, with the same sentences,
// in the page as man shows it), the English one against the option table in
// English, both dated; the roff escaping of the table's texts; and --version.
#include "cli/ManualPage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace consumo;

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

Outcome runProgram(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LC_ALL"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    Outcome outcome;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.status = process.exitCode();
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// roff as a reader sees it: one very long line per paragraph, so that texts
// compare without regard to where lines break.
QString rendered(const QByteArray &roff)
{
    const Outcome o = runProgram(QStringLiteral("sh"),
                                 {QStringLiteral("-c"), QStringLiteral("preconv | groff -man -Tutf8 -P-cbou -rLL=2000n")},
                                 roff);
    return o.status == 0 ? o.out : QString();
}

QString simplified(const QString &text) { return text.simplified(); }

// The option groups of --help: each title with its options' names and texts.
struct HelpOption {
    QString tag;    // "--name VALUE"
    QString body;
};
struct HelpGroup {
    QString title;
    QList<HelpOption> options;
};

QList<HelpGroup> helpGroups(const QString &help)
{
    QList<HelpGroup> groups;
    const QStringList lines = help.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.endsWith(QLatin1Char(':')) && !line.startsWith(QLatin1Char(' ')) && i + 1 < lines.size()
            && lines[i + 1].startsWith(QStringLiteral("  --"))) {
            groups.append({line.chopped(1), {}});
        } else if (line.startsWith(QStringLiteral("  --")) && !groups.isEmpty()) {
            HelpOption option{line.trimmed(), {}};
            while (i + 1 < lines.size() && lines[i + 1].startsWith(QStringLiteral("      ")))
                option.body += QLatin1Char(' ') + lines[++i].trimmed();
            option.body = option.body.trimmed();
            groups.last().options.append(option);
        }
    }
    return groups;
}

QByteArray gunzipped(const QString &path)
{
    const Outcome o = runProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return o.status == 0 ? o.out.toUtf8() : QByteArray();
}

} // namespace

class TestManualPage : public QObject {
    Q_OBJECT

private slots:
    void pageHasEveryOptionOfHelp();
    void englishPageHasEveryOptionOfTheTable();
    void englishTableIsComplete();
    void version();
    void escaped_data();
    void escaped();
    void renderedTexts_data();
    void renderedTexts();
    void templateWithoutOptionsLine();
};

void TestManualPage::pageHasEveryOptionOfHelp()
{
    const Outcome help = runProgram(QStringLiteral(CONSUMO_CLI_PROGRAM), {QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    const QList<HelpGroup> groups = helpGroups(help.out);
    QVERIFY(groups.size() >= 3);

    const QString page = rendered(gunzipped(QStringLiteral(CONSUMO_MANUAL_PAGE)));
    QVERIFY(!page.isEmpty());
    const QString options = simplified(page.section(QStringLiteral("\nOPÇÕES\n"), 1).section(
        QStringLiteral("\nCÓDIGOS DE SAÍDA\n"), 0, 0));
    QVERIFY(!options.isEmpty());
    // In the help's order: each group's title, then its options, each tag
    // followed by its text.
    qsizetype at = 0;
    for (const HelpGroup &group : groups) {
        at = options.indexOf(simplified(group.title), at);
        QVERIFY2(at >= 0, qPrintable(group.title));
        for (const HelpOption &option : group.options) {
            const QString item = option.tag + QLatin1Char(' ') + simplified(option.body);
            at = options.indexOf(item, at);
            QVERIFY2(at >= 0, qPrintable(item));
        }
    }
    QVERIFY(!page.contains(ManualPage::optionsMark()));
    QVERIFY(!page.contains(ManualPage::versionMark()));
    QVERIFY(!page.contains(ManualPage::dateMark()));
    QVERIFY(page.contains(QStringLiteral("consumo-relatorio ") + QStringLiteral(CONSUMO_VERSION)));
    // The release's date in the footer.
    QVERIFY2(page.contains(QStringLiteral(CONSUMO_RELEASE_DATE)), qPrintable(page.right(300)));
}

void TestManualPage::englishPageHasEveryOptionOfTheTable()
{
    const QString page = rendered(gunzipped(QStringLiteral(CONSUMO_ENGLISH_MANUAL_PAGE)));
    QVERIFY(!page.isEmpty());
    QVERIFY(page.contains(QStringLiteral("\nNAME\n")));
    const QString options = simplified(page.section(QStringLiteral("\nOPTIONS\n"), 1).section(
        QStringLiteral("\nEXIT STATUS\n"), 0, 0));
    QVERIFY(!options.isEmpty());
    qsizetype at = 0;
    for (const CommandLine::OptionHelpGroup &group : CommandLine::optionTable(CommandLine::Language::English)) {
        at = options.indexOf(simplified(group.title), at);
        QVERIFY2(at >= 0, qPrintable(group.title));
        for (const CommandLine::OptionHelp &option : group.options) {
            QString item = QStringLiteral("--") + option.name;
            if (!option.valueName.isEmpty())
                item += QLatin1Char(' ') + option.valueName;
            item += QLatin1Char(' ');
            if (!option.field.isEmpty())
                item += QStringLiteral("Field \"%1\". ").arg(option.field);
            item += option.text;
            if (!option.byDefault.isEmpty())
                item += QStringLiteral(" Default: %1.").arg(option.byDefault);
            at = options.indexOf(simplified(item), at);
            QVERIFY2(at >= 0, qPrintable(item));
        }
    }
    QVERIFY(!page.contains(QStringLiteral("Padrão:")));
    QVERIFY(page.contains(QStringLiteral("consumo-relatorio ") + QStringLiteral(CONSUMO_VERSION)));
    QVERIFY2(page.contains(QStringLiteral(CONSUMO_RELEASE_DATE)), qPrintable(page.right(300)));
}

// The English table names the same options, with the same values and form
// fields, as the Portuguese one; every text is there and is not the Portuguese.
void TestManualPage::englishTableIsComplete()
{
    const auto portuguese = CommandLine::optionTable();
    const auto english = CommandLine::optionTable(CommandLine::Language::English);
    QCOMPARE(english.size(), portuguese.size());
    for (qsizetype g = 0; g < english.size(); ++g) {
        QVERIFY(!english[g].title.isEmpty());
        QVERIFY2(english[g].title != portuguese[g].title, qPrintable(english[g].title));
        QCOMPARE(english[g].options.size(), portuguese[g].options.size());
        for (qsizetype o = 0; o < english[g].options.size(); ++o) {
            const CommandLine::OptionHelp &en = english[g].options[o];
            const CommandLine::OptionHelp &pt = portuguese[g].options[o];
            QCOMPARE(en.name, pt.name);
            QCOMPARE(en.valueName, pt.valueName);
            QCOMPARE(en.field, pt.field);
            QVERIFY2(!en.text.isEmpty() && en.text != pt.text, qPrintable(en.name));
            QCOMPARE(en.byDefault.isEmpty(), pt.byDefault.isEmpty());
        }
    }
}

void TestManualPage::version()
{
    // Nothing else is needed, not even the output file.
    const Outcome o = runProgram(QStringLiteral(CONSUMO_CLI_PROGRAM), {QStringLiteral("--version")});
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out, QStringLiteral("consumo-relatorio ") + QStringLiteral(CONSUMO_VERSION) + QLatin1Char('\n'));
    QCOMPARE(o.err, QString());
}

void TestManualPage::escaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("roff");
    QTest::newRow("plain") << "Código da empresa" << "Código da empresa";
    QTest::newRow("minus signs") << "--objeto-custo" << "\\-\\-objeto\\-custo";
    QTest::newRow("backslash") << "C:\\dados" << "C:\\edados";
    QTest::newRow("leading dot") << ".pdf o relatório" << "\\&.pdf o relatório";
    QTest::newRow("leading quote") << "'sim'" << "\\&'sim'";
    QTest::newRow("dot inside") << "a .pdf" << "a .pdf";
}

void TestManualPage::escaped()
{
    QFETCH(QString, text);
    QFETCH(QString, roff);
    QCOMPARE(ManualPage::escaped(text), roff);
}

void TestManualPage::renderedTexts_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << "Filtro (os campos do \"Formulário\")" << "Valor \"sim\" ou \"nao\".";
    QTest::newRow("leading dot") << ".csv e .xlsx" << ".pdf o relatório";
    QTest::newRow("backslash") << "Pasta C:\\dados" << "Arquivo \\\\servidor\\saida.";
    QTest::newRow("request-like") << "'br" << ".br";
}

// Texts of the table come out of man as they were written.
void TestManualPage::renderedTexts()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    const QList<CommandLine::OptionHelpGroup> table = {
        {title, {{QStringLiteral("saida"), QStringLiteral("ARQUIVO"), QString(), text, QString()}}}};
    const QString roff = ManualPage::render(QStringLiteral(".TH T 1\n.SH OPÇÕES\n@OPCOES@\n.SH FIM\n"), table,
                                            QStringLiteral("t 1.0"));
    const QString page = rendered(roff.toUtf8());
    QVERIFY2(page.contains(QStringLiteral("\n   ") + title + QLatin1Char('\n')), qPrintable(page));
    QVERIFY2(simplified(page).contains(QStringLiteral("--saida ARQUIVO ") + text), qPrintable(page));
}

void TestManualPage::templateWithoutOptionsLine()
{
    // A mark that is not alone on its line is no place for a section.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             ManualPage::render(QStringLiteral(".TH T 1\nveja @OPCOES@\n"), {}, QStringLiteral("t")));
}

QTEST_GUILESS_MAIN(TestManualPage)
#include "tst_manualpage.moc"
