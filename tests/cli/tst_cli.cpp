// The batch program run as a user runs it, against the real server: a table of
// command lines with their exit status and message, the ten layouts chosen
// from the options as the form's run chooses them for the same filter, the
// PDF identical in text to the one the run's print path writes, and the CSV
// and XLSX read back with the statement's rows and totals.
#include "export/ExportFixture.h"
#include "reports/ReportFixture.h"

#include "data/NamedParameters.h"
#include "data/Query.h"
#include "engine/Report.h"
#include "export/LayoutColumns.h"
#include "export/XlsxWriter.h"
#include "reports/CompanyList.h"
#include "reports/ReportLayoutLabels.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRun.h"

#include <QDir>
#include <QPrinter>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace consumo;

Q_DECLARE_METATYPE(consumo::ReportFilter)

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

ReportFilter march()
{
    return ReportFilter::defaults(ReportFixture::march(1), ReportFixture::march(31));
}

CodeFilter code(qint64 value, const QString &description)
{
    return CodeFilter{value, QString::number(value), description};
}

const QString kTrickyName = QStringLiteral("Cabo \"PP\"; 3 vias\n2,5 mm");

// Everything in a folder, hidden files and folders included: a run leaves
// neither a temporary file nor its private folder.
QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void help();
    void refusals_data();
    void refusals();
    void layouts_data();
    void layouts();
    void rowsTotalsAndFilterSheet();
    void codesBeyondADouble();
    void wholeCodeFilters_data();
    void wholeCodeFilters();
    void wideCostObjectCodes_data();
    void wideCostObjectCodes();
    void drawsWithoutDisplay();
    void hostileOutput_data();
    void hostileOutput();
    void fullDisk_data();
    void fullDisk();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void settingsNeverQuoted_data();
    void settingsNeverQuoted();
    void lostConnectionIsTold_data();
    void lostConnectionIsTold();
    void runtimeFolderIsPrivate();
    void pathTakenAsGivenBytes();
    void interruptedRunLeavesNothing();
    void blankCostObjectEntries();
    void notANumberAndFormulas();
    void shownStatement_data();
    void shownStatement();

private:
    Outcome run(const QStringList &arguments, QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    // A session of the test's own holding the table the report reads, so the
    // program's statement waits until it is ended or cancelled.
    test::PgConnPtr holdRequisitionItems();
    // How many sessions named application waits on a lock, seen from observer.
    static int waitingOnLock(PGconn *observer, const QString &application);
    // The run's print path for the filter, as the form prints, to a PDF file.
    QString printDirectly(const ReportFilter &filter, const QString &path, QString *layout = nullptr);

    std::unique_ptr<ReportFixture> m_fx;
    std::unique_ptr<CompanyList> m_companies;
    QTemporaryDir m_dir;
};

void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fx = std::make_unique<ReportFixture>(QStringLiteral("cli"));
    m_fx->db().execFile(QStringLiteral("tests/cli/fixture.sql"));
    m_fx->db().execFile(QStringLiteral("tests/reports/whole_codes.sql"));
    // The session prepared as the program prepares its own.
    m_fx->db().exec(QStringLiteral("SET ROLE karvo_user; CALL karvo.set_nls_parameters()"));
    // Numbers in the program's PDF follow its locale, the C locale here.
    QLocale::setDefault(QLocale::c());
    m_companies = std::make_unique<CompanyList>();
    m_companies->open();
}

void TestCli::cleanupTestCase()
{
    m_companies.reset();
    m_fx.reset();
}

Outcome TestCli::run(const QStringList &arguments, QProcessEnvironment environment)
{
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LC_ALL"));
    QProcess process;
    process.setProcessEnvironment(environment);
    const bool connects = arguments.contains(QStringLiteral("--conexao")) || arguments.contains(QStringLiteral("--servico"));
    process.start(QStringLiteral(CONSUMO_CLI_PROGRAM),
                  (connects ? QStringList() : QStringList{QStringLiteral("--conexao"), m_fx->db().connectionString()})
                      + arguments);
    Outcome outcome;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.status = process.exitCode();
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

QString TestCli::printDirectly(const ReportFilter &filter, const QString &path, QString *layout)
{
    m_companies->locate(filter.company);
    ReportRun run({[filter] { return filter; }, [] { return ReportRun::readPlanoContaUnificado(); }, m_companies.get()});
    run.execute(ReportRun::Destination::Printer, {[&](Report &report) {
                    if (layout)
                        *layout = report.name();
                    QPrinter printer(QPrinter::HighResolution);
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    printer.setOutputFileName(path);
                    ReportOutput::printTo(report, printer);
                }, {}});
    return test::pdfText(path);
}

void TestCli::help()
{
    const Outcome o = run({QStringLiteral("--help")});
    QCOMPARE(o.status, 0);
    QVERIFY2(o.err.isEmpty(), qPrintable(o.err));
    const QStringList options = {"--servico", "--conexao", "--empresa", "--data-inicial", "--data-final", "--familia",
                                 "--grupo", "--material", "--almoxarifado", "--objeto-custo", "--sem-objetos-filhos",
                                 "--resumo", "--exibir-segundo-nivel", "--exibir-materiais", "--detalhes", "--estoque",
                                 "--aplicacao-materiais", "--aplicacao-servico", "--valor", "--saida"};
    for (const QString &option : options)
        QVERIFY2(o.out.contains(QStringLiteral("\n  ") + option + QLatin1Char(' '))
                     || o.out.contains(QStringLiteral("\n  ") + option + QLatin1Char('\n')),
                 qPrintable(option));
    for (const char *field : {"Campo \"Período (primeira data)\"", "Padrão: hoje", "Campo \"Exibir Detalhes\"",
                              "Campo \"Itens: Aplicação Direta (Serviço)\"", "Padrão: 0 ( <Todas>)"})
        QVERIFY2(o.out.contains(QString::fromUtf8(field)), field);
}

void TestCli::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");     // relative to the test's folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("never");      // a text that must not reach the error output

    const QStringList period{"--data-inicial", "01/03/2026", "--data-final", "31/03/2026"};
    QTest::newRow("period order") << QStringList{"--data-inicial", "11/03/2024", "--data-final", "10/03/2024"}
                                  << "r.pdf" << 2 << "Data Inicial não pode ser maior que Data Final!" << "";
    QTest::newRow("invalid date") << QStringList{"--data-inicial", "31/02/2026"} << "r.csv" << 2
                                  << "Período não informado corretamente!" << "";
    QTest::newRow("no item") << period + QStringList{"--estoque", "nao"} << "r.xlsx" << 2
                             << "Selecione pelo menos um Item!" << "";
    QTest::newRow("cost object not registered") << period + QStringList{"--objeto-custo", "10,99999"} << "r.pdf" << 2
                                                << "Objeto Custo (99999) não cadastrado!" << "";
    // A code that is no whole number is a refused filter naming the code.
    const QString bad = QStringLiteral("Objeto de Custo, linha %1 (%2): o código não é um número inteiro.");
    QTest::newRow("cost object with letters") << period + QStringList{"--objeto-custo", "abc"} << "r.csv" << 2
                                              << bad.arg(1).arg("abc") << "numeric";
    QTest::newRow("cost object with a semicolon") << period + QStringList{"--objeto-custo", "10,11;12"} << "r.xlsx" << 2
                                                  << bad.arg(2).arg("11;12") << "numeric";
    QTest::newRow("cost object with a blank inside") << period + QStringList{"--objeto-custo", "1 0"} << "r.pdf" << 2
                                                     << bad.arg(1).arg("1 0") << "numeric";
    QTest::newRow("cost object in full-width digits") << period + QStringList{"--objeto-custo", QString::fromUtf8("１０")}
                                                      << "r.csv" << 2 << bad.arg(1).arg(QString::fromUtf8("１０"))
                                                      << "numeric";
    QTest::newRow("company not permitted") << period + QStringList{"--empresa", "99"} << "r.csv" << 2
                                           << "A empresa 99 não está entre as empresas" << "";
    QTest::newRow("unwritable pdf") << period << "no-such-folder/r.pdf" << 4 << "Não foi possível gravar o arquivo" << "";
    QTest::newRow("unwritable csv") << period << "no-such-folder/r.csv" << 4 << "Não foi possível gravar o arquivo" << "";
    QTest::newRow("unwritable xlsx") << period << "no-such-folder/r.xlsx" << 4 << "Não foi possível gravar o arquivo"
                                     << "";
    QTest::newRow("unknown extension") << period << "r.txt" << 2 << "use a extensão .pdf, .csv ou .xlsx" << "";
    QTest::newRow("no output") << period << "" << 2 << "--saida ARQUIVO" << "";
    QTest::newRow("password in string") << QStringList{"--conexao", "dbname=x password=segredo1"} << "r.pdf" << 2
                                        << "PGPASSWORD" << "segredo1";
    QTest::newRow("password in uri") << QStringList{"--conexao", "postgresql://ana:segredo2@localhost/x"} << "r.pdf" << 2
                                     << "PGPASSWORD" << "segredo2";
    QTest::newRow("no such database") << QStringList{"--conexao", "dbname=consumo_nao_existe"} << "r.pdf" << 3
                                      << "consumo_nao_existe" << "";
    QTest::newRow("unknown option") << QStringList{"--mes", "3"} << "r.pdf" << 2 << "Opção desconhecida: 'mes'." << "";
    QTest::newRow("missing value") << QStringList{"--familia"} << "" << 2 << "Falta o valor depois de '--familia'." << "";
    QTest::newRow("bad choice") << QStringList{"--resumo", "mensal"} << "r.pdf" << 2
                                << "Valor inválido para --resumo: \"mensal\" (use familia ou objeto-custo)." << "";
    QTest::newRow("bad switch") << QStringList{"--estoque", "talvez"} << "r.pdf" << 2
                                << "Valor inválido para --estoque: \"talvez\" (use sim ou nao)." << "";
    QTest::newRow("bad code") << QStringList{"--material", "1,5"} << "r.pdf" << 2
                              << "Valor inválido para --material: \"1,5\"" << "";
    // Secrets: never echoed, never let through by a repeat.
    QTest::newRow("malformed uri with a password") << QStringList{"--conexao", "postgresql://ana:S3CRET1@[::1/db"}
                                                   << "r.pdf" << 2 << "não pôde ser lida" << "S3CRET1";
    QTest::newRow("bad percent token in a password") << QStringList{"--conexao", "postgresql://ana:S3CR%ZZET@host/db"}
                                                     << "r.pdf" << 2 << "não pôde ser lida" << "S3CR";
    QTest::newRow("password hidden by an empty one") << QStringList{"--conexao", "dbname=x password=S3CRET3 password="}
                                                     << "r.pdf" << 2 << "PGPASSWORD" << "S3CRET3";
    QTest::newRow("uri password hidden by an empty one")
        << QStringList{"--conexao", "postgresql://localhost/x?password=S3CRET4&password="} << "r.pdf" << 2
        << "PGPASSWORD" << "S3CRET4";
    QTest::newRow("quoted password") << QStringList{"--conexao", "dbname=x password = 'a b\\' S3CRET5'"} << "r.pdf" << 2
                                     << "PGPASSWORD" << "S3CRET5";
    QTest::newRow("password in a nested string") << QStringList{"--conexao", "dbname='postgresql://a:S3CRET6@h/x'"}
                                                 << "r.pdf" << 2 << "PGPASSWORD" << "S3CRET6";
    QTest::newRow("second --conexao") << QStringList{"--conexao", "dbname=x", "--conexao", "dbname=y"} << "r.pdf" << 2
                                      << "--conexao foi dada mais de uma vez" << "";
    QTest::newRow("repeated switch") << QStringList{"--detalhes", "--detalhes"} << "r.pdf" << 2
                                     << "--detalhes foi dada mais de uma vez" << "";
    QTest::newRow("repeated output") << QStringList{"--saida", "outro.csv"} << "r.csv" << 2
                                     << "--saida foi dada mais de uma vez" << "";
    // Codes the filter cannot hold exactly.
    QTest::newRow("company beyond 64 bits") << QStringList{"--empresa", "9223372036854775807"} << "r.csv" << 2
                                            << "o maior que o campo comporta" << "-9223372036854775808";
    QTest::newRow("company beyond exact doubles") << QStringList{"--empresa", "9007199254740993"} << "r.csv" << 2
                                                  << "o maior que o campo comporta" << "A empresa";
    QTest::newRow("descendants without a list") << QStringList{"--sem-objetos-filhos"} << "r.pdf" << 2
                                                << "--sem-objetos-filhos só vale com --objeto-custo" << "";
}

void TestCli::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, never);

    // A file of an earlier run stays as it was.
    QTemporaryDir dir;
    QStringList args = arguments;
    QStringList files;
    if (!output.isEmpty()) {
        args << QStringLiteral("--saida") << dir.filePath(output);
        QFile earlier(dir.filePath(output));
        if (earlier.open(QIODevice::WriteOnly) && earlier.write("anterior") == 8)
            files << output;
    }
    const Outcome o = run(args);
    QVERIFY2(o.err.contains(message), qPrintable(o.err));
    QCOMPARE(o.status, status);
    if (!never.isEmpty())
        QVERIFY2(!o.err.contains(never), qPrintable(o.err));
    QVERIFY(o.out.isEmpty());
    QCOMPARE(test::filesIn(dir.path()), files);
    if (!files.isEmpty())
        QCOMPARE(test::fileBytes(dir.filePath(output)), QByteArray("anterior"));
}

void TestCli::layouts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<ReportFilter>("filter");
    QTest::addColumn<QString>("layout");

    const QStringList period{"--data-inicial", "01/03/2026", "--data-final", "31/03/2026"};
    const QStringList byCostObject{"--resumo", "objeto-custo"};
    ReportFilter f = march();
    QTest::newRow("FOM") << period << f << "ppReport_FOM";

    f = march();
    f.showMaterials = false;
    f.family = code(1, "Fixadores");
    QTest::newRow("FO") << period + QStringList{"--exibir-materiais", "nao", "--familia", "1"} << f << "ppReport_FO";

    f = march();
    f.showSecondLevel = false;
    f.family = code(1, "Fixadores");
    f.group = code(11, "Parafusaria");
    QTest::newRow("FM") << period + QStringList{"--exibir-segundo-nivel", "nao", "--grupo", "11", "--familia", "1"} << f
                        << "ppReport_FM";

    f = march();
    f.showSecondLevel = false;
    f.showMaterials = false;
    f.valueBasis = 1;
    QTest::newRow("F") << period + QStringList{"--exibir-segundo-nivel", "nao", "--exibir-materiais", "nao", "--valor",
                                               "ultima-compra"}
                       << f << "ppReport_F";

    f = march();
    f.details = true;
    f.costObjects = QStringLiteral("10");
    f.includeChildren = false;
    QTest::newRow("FAnalitico") << period + QStringList{"--detalhes", "--objeto-custo", "10", "--sem-objetos-filhos"}
                                << f << "ppReport_FAnalitico";

    f = march();
    f.summary = ReportFilter::Summary::CostObject;
    f.company = 1;
    f.warehouse = code(10, "Central");
    QTest::newRow("OFM") << period + byCostObject + QStringList{"--empresa", "1", "--almoxarifado", "10"} << f
                         << "ppReport_OFM";

    f = march();
    f.summary = ReportFilter::Summary::CostObject;
    f.showMaterials = false;
    f.material = code(100, "Parafuso");
    QTest::newRow("OF") << period + byCostObject + QStringList{"--exibir-materiais", "nao", "--material", "100"} << f
                        << "ppReport_OF";

    f = march();
    f.summary = ReportFilter::Summary::CostObject;
    f.showSecondLevel = false;
    f.stock = false;
    f.directServices = true;
    QTest::newRow("OM") << period + byCostObject
                               + QStringList{"--exibir-segundo-nivel", "nao", "--estoque", "nao", "--aplicacao-servico",
                                             "sim"}
                        << f << "ppReport_OM";

    f = march();
    f.summary = ReportFilter::Summary::CostObject;
    f.showSecondLevel = false;
    f.showMaterials = false;
    f.costObjects = QStringLiteral("10\n2\n15");
    QTest::newRow("O") << period + byCostObject
                              + QStringList{"--exibir-segundo-nivel", "nao", "--exibir-materiais", "nao",
                                            "--objeto-custo", "10, 2", "--objeto-custo", "15"}
                       << f << "ppReport_O";

    // A material code that matches nothing leaves its description empty, as
    // the form's label; a family that matches nothing keeps "<Todos>".
    f = march();
    f.summary = ReportFilter::Summary::CostObject;
    f.details = true;
    f.directMaterials = true;
    f.material = code(999, QString());
    f.family = code(77, QStringLiteral("<Todos>"));
    QTest::newRow("OAnalitico") << period + byCostObject
                                       + QStringList{"--detalhes", "--aplicacao-materiais", "sim", "--material", "999",
                                                     "--familia", "77"}
                                << f << "ppReport_OAnalitico";

    // The pages are read forward: a month with no row (one page of headers and
    // the zero totals) and one with a single row.
    f = ReportFilter::defaults(QDate(2026, 6, 1), QDate(2026, 6, 30));
    QTest::newRow("FOM, no row") << QStringList{"--data-inicial", "01/06/2026", "--data-final", "30/06/2026"} << f
                                 << "ppReport_FOM";
    f = ReportFilter::defaults(QDate(2025, 2, 1), QDate(2025, 2, 28));
    f.details = true;
    QTest::newRow("FAnalitico, one row") << QStringList{"--data-inicial", "01/02/2025", "--data-final", "28/02/2025",
                                                        "--detalhes"}
                                         << f << "ppReport_FAnalitico";
}

void TestCli::layouts()
{
    QFETCH(QStringList, arguments);
    QFETCH(ReportFilter, filter);
    QFETCH(QString, layout);

    const QString cliPdf = m_dir.filePath(layout + QStringLiteral("-cli.pdf"));
    const QString cliCsv = m_dir.filePath(layout + QStringLiteral("-cli.csv"));
    QString chosen;
    // The emission time is printed to the minute: the program's PDF falls
    // between two of the run's own.
    const QString before = printDirectly(filter, m_dir.filePath(layout + QStringLiteral("-before.pdf")), &chosen);
    QCOMPARE(chosen, layout);
    Outcome o = run(arguments + QStringList{QStringLiteral("--saida"), cliPdf});
    QVERIFY2(o.status == 0 && o.err.isEmpty() && o.out.isEmpty(), qPrintable(o.err));
    const QString after = printDirectly(filter, m_dir.filePath(layout + QStringLiteral("-after.pdf")));
    const QString printed = test::pdfText(cliPdf);
    QVERIFY(!printed.isEmpty());
    QCOMPARE(printed, printed == before ? before : after);

    // The rows of the statement the run opened for the filter.
    o = run(arguments + QStringList{QStringLiteral("--saida"), cliCsv});
    QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    const QList<QStringList> csv = test::parseCsv(test::fileBytes(cliCsv).mid(3), ';');
    m_companies->locate(filter.company);
    ReportRun direct({[filter] { return filter; }, [] { return false; }, m_companies.get()});
    Report &report = direct.prepare();
    Query &q = direct.lastChoice().query == QLatin1String("Q_Relatorio") ? direct.Q_Relatorio()
                                                                         : direct.Q_RelatorioObjetoCusto();
    QStringList names;
    for (int c = 0; c < q.fieldCount(); ++c)
        names << q.fieldName(c);
    // The columns the layout prints, with the decimals it prints.
    const QList<ExportColumn> columns = LayoutColumns::describe(report, names, ReportLayoutLabels::exportHeaders());
    QCOMPARE(csv.size(), q.rowCount() + 1);
    const QByteArray tag = QTest::currentDataTag();
    if (tag.endsWith(", no row"))
        QCOMPARE(q.rowCount(), 0);
    else if (tag.endsWith(", one row"))
        QCOMPARE(q.rowCount(), 1);
    QCOMPARE(csv.first().size(), columns.size());
    for (int r = 0; r < q.rowCount(); ++r)
        for (int c = 0; c < columns.size(); ++c)
            QVERIFY2(test::sameValue(q.value(r, q.fieldIndex(columns.at(c).field)), csv.at(r + 1).value(c), true,
                                     columns.at(c).maxDecimals),
                     qPrintable(QStringLiteral("row %1, %2: %3").arg(r).arg(columns.at(c).field, csv.at(r + 1).value(c))));
    direct.close();
}

// January 2025 holds one requisition of cost object 1 and one of 4294967297
// (1 in a 32-bit integer): each code reports its own rows.
void TestCli::wideCostObjectCodes_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");
    QTest::newRow("2^32 + 1") << "4294967297" << "4294967297 - Acima de 32 bits" << "1 - Um";
    QTest::newRow("one") << "1" << "1 - Um" << "Acima de 32 bits";
}

void TestCli::wideCostObjectCodes()
{
    QFETCH(QString, codes);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    const QString path = m_dir.filePath(QStringLiteral("wide.csv"));
    const Outcome o = run({"--data-inicial", "01/01/2025", "--data-final", "31/01/2025", "--objeto-custo", codes,
                           "--sem-objetos-filhos", "--saida", path});
    QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    const QString csv = QString::fromUtf8(test::fileBytes(path));
    QVERIFY2(csv.contains(present), qPrintable(csv));
    QVERIFY2(!csv.contains(absent), qPrintable(csv));
}

// A cost object coded 2^53 + 1: the code column of the CSV and of the XLSX
// holds its own digits, not its neighbour's.
void TestCli::codesBeyondADouble()
{
    const QStringList arguments{"--data-inicial", "01/02/2025", "--data-final", "28/02/2025", "--objeto-custo",
                                "9007199254740993", "--sem-objetos-filhos", "--resumo", "objeto-custo",
                                "--exibir-segundo-nivel", "sim", "--exibir-materiais", "nao"};
    const QString csvPath = m_dir.filePath(QStringLiteral("wide53.csv"));
    const QString xlsxPath = m_dir.filePath(QStringLiteral("wide53.xlsx"));
    for (const QString &path : {csvPath, xlsxPath}) {
        const Outcome o = run(arguments + QStringList{QStringLiteral("--saida"), path});
        QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    }
    const QList<QStringList> fromCsv = test::parseCsv(test::fileBytes(csvPath).mid(3), ';');
    const QList<QStringList> fromXlsx = test::readXlsxSheet(xlsxPath, XlsxWriter::rowsSheetName(), "%d/%m/%Y");
    for (const QList<QStringList> &rows : {fromCsv, fromXlsx}) {
        QCOMPARE(rows.size(), 2);
        const qsizetype code = rows.first().indexOf(QStringLiteral("Código Objeto Custo"));
        QVERIFY2(code >= 0, qPrintable(rows.first().join(u'|')));
        QCOMPARE(rows.at(1).at(code), QStringLiteral("9007199254740993"));
        QVERIFY(rows.at(1).contains(QStringLiteral("9007199254740993 - Acima de 53 bits")));
    }
}

// Each code option with codes up to 2^53 (July 2025): the filter finds
// exactly the materials coded under it, never those of the code's rounded
// neighbour, and the CSV prints their codes digit for digit.
void TestCli::wholeCodeFilters_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("materials");
    const QString wide = QStringLiteral("1234567890123457");
    const QStringList all{"7", "2147483649", "1234567890123457", "9007199254740992"};
    for (const QString &code : all)
        QTest::addRow("material %s", qPrintable(code)) << QStringList{"--material", code} << QStringList{code};
    for (const char *option : {"--empresa", "--almoxarifado", "--familia", "--grupo"})
        QTest::addRow("%s %s", option, qPrintable(wide)) << QStringList{QString::fromLatin1(option), wide} << all;
    QTest::newRow("the neighbour") << QStringList{"--material", "1234567890123460"} << QStringList{"1234567890123460"};
}

void TestCli::wholeCodeFilters()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, materials);
    const QString path = m_dir.filePath(QStringLiteral("whole.csv"));
    const Outcome o = run(QStringList{"--data-inicial", "01/07/2025", "--data-final", "31/07/2025", "--saida", path}
                          + options);
    QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    const QList<QStringList> rows = test::parseCsv(test::fileBytes(path).mid(3), ';');
    QVERIFY(!rows.isEmpty());
    const qsizetype column = rows.first().indexOf(QStringLiteral("Código"));
    QVERIFY2(column >= 0, qPrintable(rows.first().join(u'|')));
    QStringList printed;
    for (qsizetype i = 1; i < rows.size(); ++i)
        printed << rows.at(i).at(column);
    printed.sort();
    materials.sort();
    QCOMPARE(printed, materials);
}

void TestCli::rowsTotalsAndFilterSheet()
{
    const QStringList arguments{"--data-inicial", "01/03/2026", "--data-final", "31/03/2026", "--empresa", "2",
                                "--familia", "3", "--detalhes", "--aplicacao-materiais", "sim"};
    ReportFilter filter = march();
    filter.company = 2;
    filter.family = code(3, QStringLiteral("Elétricos"));
    filter.details = true;
    filter.directMaterials = true;

    const QString csvPath = m_dir.filePath(QStringLiteral("rows.csv"));
    const QString xlsxPath = m_dir.filePath(QStringLiteral("rows.xlsx"));
    for (const QString &path : {csvPath, xlsxPath}) {
        const Outcome o = run(arguments + QStringList{QStringLiteral("--saida"), path});
        QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    }

    m_companies->locate(filter.company);
    ReportRun direct({[filter] { return filter; }, [] { return false; }, m_companies.get()});
    direct.prepare();
    Query &q = direct.Q_Relatorio();
    QVERIFY(q.rowCount() >= 2);
    Query totals;
    totals.setSql(QStringLiteral("SELECT SUM(S.\"QUANTIDADE\"), SUM(S.\"VALOR\") FROM (\n") + q.sql()
                  + QStringLiteral("\n) S"));
    for (const QString &name : q.paramNames())
        totals.paramByName(name).setValue(q.paramByName(name).value());
    totals.open();

    const QByteArray csvBytes = test::fileBytes(csvPath);
    QVERIFY(csvBytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> fromCsv = test::parseCsv(csvBytes.mid(3), ';');
    const QList<QStringList> fromXlsx = test::readXlsxSheet(xlsxPath, XlsxWriter::rowsSheetName(), "%d/%m/%Y");
    QCOMPARE(fromCsv.size(), q.rowCount() + 1);
    QCOMPARE(fromXlsx.size(), q.rowCount() + 1);
    QCOMPARE(fromXlsx.first(), fromCsv.first());
    // Headers are the layout's captions, in its order, none repeated.
    const QStringList headers{"Data Inicial", "Data Final", "Família", "Objeto Custo", "Tipo", "Documento", "Usuário",
                              "Código Material", "Material", "Und", "Código", "Código Empenho", "Quantidade",
                              "Vlr. Unitário", "Valor"};
    QCOMPARE(fromCsv.first(), headers);
    const QStringList columnFields{"P_DATA_INICIAL", "P_DATA_FINAL", "DESC_FAMILIA", "DESC_OBJETO_CUSTO", "DESC_TIPO",
                                   "DOCUMENTO", "USUARIO", "CODIGO_MATERIAL", "DESC_MATERIAL", "UND_MATERIAL",
                                   "CODIGO_EMPENHO", "DESC_EMPENHO", "QUANTIDADE", "VALOR_UNITARIO_MEDIO", "VALOR"};
    // The CSV holds the decimals the report prints, the XLSX every digit.
    const QList<int> printedDecimals{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 2};

    const int quantity = int(columnFields.indexOf("QUANTIDADE"));
    const int value = int(columnFields.indexOf("VALOR"));
    const int name = int(columnFields.indexOf("DESC_MATERIAL"));
    double csvSums[2] = {0, 0};
    double printedSums[2] = {0, 0};
    double xlsxSums[2] = {0, 0};
    int tricky = 0;
    for (int r = 0; r < q.rowCount(); ++r) {
        for (int c = 0; c < columnFields.size(); ++c) {
            const QVariant expected = q.value(r, q.fieldIndex(columnFields.at(c)));
            const QString where = QStringLiteral("row %1, %2").arg(r).arg(columnFields.at(c));
            QVERIFY2(test::sameValue(expected, fromCsv.at(r + 1).value(c), true, printedDecimals.at(c)),
                     qPrintable(where + ": " + fromCsv.at(r + 1).value(c)));
            QVERIFY2(test::sameValue(expected, fromXlsx.at(r + 1).value(c), false),
                     qPrintable(where + ": " + fromXlsx.at(r + 1).value(c)));
        }
        csvSums[0] += QString(fromCsv.at(r + 1).at(quantity)).replace(u',', u'.').toDouble();
        csvSums[1] += QString(fromCsv.at(r + 1).at(value)).replace(u',', u'.').toDouble();
        printedSums[0] += QString::number(q.value(r, q.fieldIndex("QUANTIDADE")).toDouble(), 'f', 2).toDouble();
        printedSums[1] += QString::number(q.value(r, q.fieldIndex("VALOR")).toDouble(), 'f', 2).toDouble();
        xlsxSums[0] += fromXlsx.at(r + 1).at(quantity).toDouble();
        xlsxSums[1] += fromXlsx.at(r + 1).at(value).toDouble();
        if (fromCsv.at(r + 1).at(name) == kTrickyName && fromXlsx.at(r + 1).at(name) == kTrickyName)
            ++tricky;
    }
    QCOMPARE(tricky, 1);
    for (int i = 0; i < 2; ++i) {
        const double server = totals.value(0, i).toDouble();
        QVERIFY(server > 0);
        QVERIFY2(qAbs(csvSums[i] - printedSums[i]) < 1e-6, qPrintable(QString::number(csvSums[i], 'g', 17)));
        QVERIFY2(qAbs(xlsxSums[i] - server) < 1e-9, qPrintable(QString::number(xlsxSums[i], 'g', 17)));
    }
    direct.close();

    // The second sheet: the filter lines the report's header prints.
    QStringList lines;
    for (const QStringList &row : test::readXlsxSheet(xlsxPath, XlsxWriter::filterSheetName()))
        lines << row.join(QLatin1Char(';'));
    const QStringList expected = {
        QStringLiteral("Empresa: ( 02) Beta S.A."),
        QStringLiteral("Período: 01/03/2026 a 31/03/2026"),
        QStringLiteral("Família: (3) - Elétricos"),
        QStringLiteral("Grupo: (0) - <Todos>"),
        QStringLiteral("Material: (0) - <Todos>"),
        QStringLiteral("Objetos de Custo: (0) - <Todos>"),
        QStringLiteral("Almoxarifado: (0) -<Todos>"),
        QStringLiteral("Valor Unitário Por: Custo médio"),
        QStringLiteral("Materiais: Estoque/Aplicação Direta"),
    };
    QCOMPARE(lines, expected);
}

void TestCli::drawsWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    const QString path = m_dir.filePath(QStringLiteral("headless.pdf"));
    const Outcome o = run({QStringLiteral("--data-inicial"), QStringLiteral("01/03/2026"), QStringLiteral("--saida"), path},
                          environment);
    QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    QVERIFY(test::pdfText(path).contains(QStringLiteral("Consumo por Objeto de Custo")));
}

void TestCli::hostileOutput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("reason");
    for (const char *extension : {"pdf", "csv", "xlsx"}) {
        QTest::addRow("link to another user's file, %s", extension) << "link-to-file" << extension << "link simbólico";
        QTest::addRow("link to /dev/full, %s", extension) << "link-to-device" << extension << "link simbólico";
        QTest::addRow("FIFO, %s", extension) << "fifo" << extension << "FIFO";
        QTest::addRow("folder, %s", extension) << "folder" << extension << "é uma pasta";
    }
}

// A path planted by another user never leads the program to write elsewhere.
void TestCli::hostileOutput()
{
    QFETCH(QString, kind);
    QFETCH(QString, extension);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret"));
    {
        QFile f(secret);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("segredo") == 7);
    }
    const QString target = dir.filePath(QStringLiteral("rel.") + extension);
    if (kind == QLatin1String("link-to-file"))
        QVERIFY(QFile::link(secret, target));
    else if (kind == QLatin1String("link-to-device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
    else if (kind == QLatin1String("fifo"))
        QVERIFY(QProcess::execute(QStringLiteral("mkfifo"), {target}) == 0);
    else
        QVERIFY(QDir(dir.path()).mkdir(QFileInfo(target).fileName()));
    const QStringList before = test::filesIn(dir.path());

    const Outcome o = run({QStringLiteral("--data-inicial"), QStringLiteral("01/03/2026"), QStringLiteral("--saida"), target});
    QCOMPARE(o.status, 4);
    QVERIFY2(o.err.contains(target) && o.err.contains(reason), qPrintable(o.err));
    QCOMPARE(test::filesIn(dir.path()), before);
    QCOMPARE(test::fileBytes(secret), QByteArray("segredo"));
    QCOMPARE(QFileInfo(target).isSymLink(), kind.startsWith(QLatin1String("link")));
    struct stat st;
    QVERIFY(::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode));
}

void TestCli::fullDisk_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("fullTarget"); // else the temporary folder is full
    for (const char *extension : {"pdf", "csv", "xlsx"}) {
        QTest::addRow("full target folder, %s", extension) << extension << true;
        QTest::addRow("full TMPDIR, %s", extension) << extension << false;
    }
}

// Output cut short is never reported written, and a full temporary folder
// does not matter: nothing is written there.
void TestCli::fullDisk()
{
    QFETCH(QString, extension);
    QFETCH(bool, fullTarget);
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("cheio"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("cheio")));
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint}) != 0)
        QSKIP("Mounting a small file system is not permitted here (needs root).");
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });
    const QString target = (fullTarget ? mountPoint : dir.path()) + QStringLiteral("/rel.") + extension;
    {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("anterior") == 8);
        earlier.close(); // on disk before the rest fills up
        // The rest of the file system filled up.
        QFile filler(mountPoint + QStringLiteral("/enchimento"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), mountPoint);
    const QStringList before = test::filesIn(QFileInfo(target).path());
    const Outcome o = run({QStringLiteral("--data-inicial"), QStringLiteral("01/03/2026"), QStringLiteral("--data-final"),
                           QStringLiteral("31/03/2026"), QStringLiteral("--saida"), target},
                          environment);
    if (fullTarget) {
        QCOMPARE(o.status, 4);
        QVERIFY2(o.err.contains(target) && !o.err.contains(QLatin1String("[ERROR]")), qPrintable(o.err));
        QCOMPARE(test::fileBytes(target), QByteArray("anterior"));
    } else {
        QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
        QVERIFY(test::fileBytes(target).size() > 8);
        if (extension == QLatin1String("pdf"))
            QVERIFY(test::pdfText(target).contains(QStringLiteral("Consumo por Objeto de Custo")));
    }
    QCOMPARE(test::filesIn(QFileInfo(target).path()), before);
    QCOMPARE(test::filesIn(mountPoint).size(), fullTarget ? 2 : 1);
}

void TestCli::fileSizeLimit_data()
{
    QTest::addColumn<QString>("extension");
    for (const char *extension : {"pdf", "csv", "xlsx"})
        QTest::newRow(extension) << extension;
}

// A file-size limit (ulimit -f) is a full disk: exit 4 with a message, the
// earlier file as it was, nothing left beside it; never a silent death by
// SIGXFSZ with a partial temporary file.
void TestCli::fileSizeLimit()
{
    QFETCH(QString, extension);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("o.") + extension);
    test::writeFileBytes(target, "anterior");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // No byte may be written to any file.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("ulimit -f 0 && exec \"$0\" \"$@\""),
                   QStringLiteral(CONSUMO_CLI_PROGRAM), QStringLiteral("--conexao"), m_fx->db().connectionString(),
                   QStringLiteral("--data-inicial"), QStringLiteral("01/03/2026"), QStringLiteral("--data-final"),
                   QStringLiteral("31/03/2026"), QStringLiteral("--detalhes"), QStringLiteral("--saida"), target});
    QVERIFY(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 4, qPrintable(QString::number(process.exitCode()) + QLatin1Char(' ') + err));
    QVERIFY2(err.contains(target), qPrintable(err));
    QCOMPARE(test::fileBytes(target), QByteArray("anterior"));
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("o.") + extension});
}

void TestCli::settingsNeverQuoted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("serviceFile");   // the service file's lines, when one is used
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // A password that libpq reads from the user part, which ends at "@", not "?".
    QTest::newRow("password holding a question mark")
        << QStringList{"--conexao", "postgresql://postgres:Segredo2026?@/d1?host=/nada"} << "" << 2 << "PGPASSWORD";
    // No password to libpq, which takes it for the port: refused by libpq when
    // connecting, and its message would quote it.
    QTest::newRow("password read as the port")
        << QStringList{"--conexao", "postgresql://relatorios:Segredo2026/x@db.example/erp"} << "" << 3
        << "o valor da opção \"port\"";
    QTest::newRow("bad sslmode in a service file") << QStringList{"--servico", "relatorio"}
                                                   << "[relatorio]\ndbname=x\nsslmode=Segredo2026\n" << 3
                                                   << "o valor da opção \"sslmode\"";
    QTest::newRow("bad port in a service file") << QStringList{"--servico", "relatorio"}
                                                << "[relatorio]\ndbname=x\nport=Segredo2026\n" << 3
                                                << "o valor da opção \"port\"";
}

// libpq's messages quote the values they refuse, which a mistyped string or
// a service file can make part of a password: never shown as they are.
void TestCli::settingsNeverQuoted()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, serviceFile);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!serviceFile.isEmpty()) {
        const QString path = dir.filePath(QStringLiteral("pg_service.conf"));
        test::writeFileBytes(path, serviceFile.toUtf8());
        environment.insert(QStringLiteral("PGSERVICEFILE"), path);
    }
    const Outcome o = run(arguments + QStringList{QStringLiteral("--saida"), dir.filePath(QStringLiteral("r.csv"))},
                          environment);
    QCOMPARE(o.status, status);
    QVERIFY2(o.err.contains(message), qPrintable(o.err));
    QVERIFY2(!o.err.contains(QLatin1String("Segredo")) && !o.err.contains(QLatin1String("2026")), qPrintable(o.err));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("r.csv"))));
}

test::PgConnPtr TestCli::holdRequisitionItems()
{
    test::PgConnPtr holder = m_fx->db().connect();
    test::TestDatabase::exec(holder.get(), QStringLiteral("BEGIN; LOCK TABLE karvo_mat.item_requisicao IN ACCESS EXCLUSIVE MODE"));
    return holder;
}

int TestCli::waitingOnLock(PGconn *observer, const QString &application)
{
    return test::TestDatabase::scalar(observer, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = '%1' "
                                                               "AND wait_event_type = 'Lock'")
                                                    .arg(application))
        .toInt();
}

// The server ends the program's session while its statement waits: the
// message says so in Portuguese and what to do, libpq's text follows as
// detail without its tab indents; nothing is written. The PDF's statement
// is sent as its pages start, its rows read as they arrive.
void TestCli::lostConnectionIsTold_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("pdf") << QStringLiteral("pdf");
}

void TestCli::lostConnectionIsTold()
{
    QFETCH(QString, extension);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rel.") + extension);
    test::PgConnPtr holder = holdRequisitionItems();
    // Sessions are seen cluster-wide: the suite run in another time zone at
    // the same moment names its program's session apart.
    const QString application = QStringLiteral("perdido_%1").arg(QCoreApplication::applicationPid());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CONSUMO_CLI_PROGRAM),
                  {QStringLiteral("--conexao"), m_fx->db().connectionString() + QStringLiteral(" application_name=") + application,
                   QStringLiteral("--data-inicial"), QStringLiteral("01/03/2026"), QStringLiteral("--data-final"),
                   QStringLiteral("31/03/2026"), QStringLiteral("--saida"), target});
    test::PgConnPtr admin = m_fx->db().connect();
    // Its statement waits on the lock: then its session is ended.
    QTRY_COMPARE_WITH_TIMEOUT(waitingOnLock(admin.get(), application), 1, 60000);
    test::TestDatabase::exec(admin.get(), QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                                         "WHERE application_name = '%1'")
                                              .arg(application));
    QVERIFY(process.waitForFinished(120000));
    test::TestDatabase::exec(holder.get(), QStringLiteral("ROLLBACK"));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 3);
    QVERIFY2(err.startsWith(QStringLiteral("consumo-relatorio: A conexão com o banco de dados caiu: o servidor foi parado ou "
                                           "encerrou a sessão. Nenhum arquivo foi gravado; rode o programa de novo quando o "
                                           "servidor voltar.\nDetalhe (libpq): ")),
             qPrintable(err));
    QVERIFY2(!err.contains(QLatin1Char('\t')), qPrintable(err));
    QCOMPARE(entriesIn(dir.path()), QStringList());
}

// Without XDG_RUNTIME_DIR, Qt's runtime folder is a private one of the
// program's, never TMPDIR/runtime-USER, a name anyone writing into TMPDIR
// could take first; and it is gone after the run.
void TestCli::runtimeFolderIsPrivate()
{
    QTemporaryDir tmp;
    QVERIFY(QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), tmp.path());
    const Outcome o = run({QStringLiteral("--data-inicial"), QStringLiteral("01/03/2026"), QStringLiteral("--data-final"),
                           QStringLiteral("01/03/2026"), QStringLiteral("--saida"), tmp.filePath(QStringLiteral("r.pdf"))},
                          environment);
    QVERIFY2(o.status == 0, qPrintable(o.err));
    QCOMPARE(entriesIn(tmp.path()), QStringList{QStringLiteral("r.pdf")});
}

// A file name that is not UTF-8 would name another file once decoded: refused.
void TestCli::pathTakenAsGivenBytes()
{
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --conexao \"$1\" --saida \"$(printf 'relat\\363rio.csv')\""),
                   QStringLiteral(CONSUMO_CLI_PROGRAM), m_fx->db().connectionString()});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("não é texto válido")),
             "no message");
    QCOMPARE(test::filesIn(dir.path()), QStringList());
}

// SIGTERM while the statement waits on the server: the statement is
// cancelled, the temporary file removed, the run fails.
void TestCli::interruptedRunLeavesNothing()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rel.csv"));
    test::PgConnPtr holder = holdRequisitionItems();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Named apart from the suite run in another time zone at the same moment.
    const QString application = QStringLiteral("consumo-interrompido_%1").arg(QCoreApplication::applicationPid());
    environment.insert(QStringLiteral("PGAPPNAME"), application);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CONSUMO_CLI_PROGRAM),
                  {QStringLiteral("--conexao"), m_fx->db().connectionString(), QStringLiteral("--saida"), target});
    QVERIFY(process.waitForStarted());
    // Watched from a session of its own: the fixture's session has taken the
    // report role, which cannot see another user's wait events, and the
    // holder's open transaction would keep one snapshot of the activity.
    test::PgConnPtr observer = m_fx->db().connect();
    const auto waiting = [&] { return waitingOnLock(observer.get(), application); };
    QTRY_COMPARE_WITH_TIMEOUT(waiting(), 1, 60000);
    QCOMPARE(entriesIn(dir.path()).size(), 1); // the private folder beside the target
    process.terminate();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + 15);
    QCOMPARE(entriesIn(dir.path()), QStringList());
    // Cancelled, not left waiting for the lock after the client is gone.
    QTRY_COMPARE_WITH_TIMEOUT(waiting(), 0, 60000);
}

// Blank entries are blank lines of the form's list, whichever way they come.
void TestCli::blankCostObjectEntries()
{
    QByteArray first;
    for (const QString &entries : {QStringLiteral(" , , "), QStringLiteral(" ")}) {
        const QString path = m_dir.filePath(QStringLiteral("blank.csv"));
        const Outcome o = run({QStringLiteral("--data-inicial"), QStringLiteral("01/03/2026"), QStringLiteral("--data-final"),
                               QStringLiteral("31/03/2026"), QStringLiteral("--objeto-custo"), entries,
                               QStringLiteral("--saida"), path});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        const QList<QStringList> rows = test::parseCsv(test::fileBytes(path).mid(3), ';');
        QCOMPARE(rows.size(), 1); // a list of no cost object, as in the form
        if (first.isEmpty())
            first = test::fileBytes(path);
        QCOMPARE(test::fileBytes(path), first);
    }
}

// A quantity that is not a number shows as such; a name that looks like a
// formula stays a text.
void TestCli::notANumberAndFormulas()
{
    const QStringList may{"--data-inicial", "01/05/2026", "--data-final", "31/05/2026", "--detalhes"};
    const QString csvPath = m_dir.filePath(QStringLiteral("may.csv"));
    const QString xlsxPath = m_dir.filePath(QStringLiteral("may.xlsx"));
    const QString pdfPath = m_dir.filePath(QStringLiteral("may.pdf"));
    for (const QString &path : {csvPath, xlsxPath, pdfPath}) {
        const Outcome o = run(may + QStringList{QStringLiteral("--saida"), path});
        QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    }
    const QList<QStringList> rows = test::parseCsv(test::fileBytes(csvPath).mid(3), ';');
    QCOMPARE(rows.size(), 2);
    const int quantity = int(rows.first().indexOf(QStringLiteral("Quantidade")));
    QVERIFY(quantity >= 0);
    QVERIFY2(rows.at(1).contains(QStringLiteral("'=1+1")), qPrintable(rows.at(1).join(u'|')));
    const QString printed = test::pdfText(pdfPath);
    QVERIFY(printed.contains(QStringLiteral("=1+1")));
    QCOMPARE(rows.at(1).at(quantity), QStringLiteral("NaN"));
    const QList<QStringList> sheet = test::readXlsxSheet(xlsxPath, XlsxWriter::rowsSheetName(), "%d/%m/%Y");
    QCOMPARE(sheet.size(), 2);
    QCOMPARE(sheet.at(1).at(quantity), QStringLiteral("NaN"));
    QVERIFY2(printed.contains(QStringLiteral("NaN")), qPrintable(printed));
}

void TestCli::shownStatement_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<ReportFilter>("filter");
    const QStringList period{"--data-inicial", "01/03/2026", "--data-final", "31/03/2026"};

    QTest::newRow("by family") << period << march();

    ReportFilter f = march();
    f.details = true;
    f.costObjects = QStringLiteral("10\n2");
    f.includeChildren = false;
    f.valueBasis = 1;
    QTest::newRow("detailed, listed without descendants, last purchase")
        << period + QStringList{"--detalhes", "--objeto-custo", "10,2", "--sem-objetos-filhos", "--valor", "ultima-compra"}
        << f;

    f = march();
    f.summary = ReportFilter::Summary::CostObject;
    f.costObjects = QStringLiteral("10");
    f.directMaterials = true;
    f.directServices = true;
    f.valueBasis = 1;
    QTest::newRow("by cost object, with descendants, direct applications")
        << period + QStringList{"--resumo", "objeto-custo", "--objeto-custo", "10", "--aplicacao-materiais", "sim",
                                "--aplicacao-servico", "sim", "--valor", "ultima-compra"}
        << f;

    f = march();
    f.summary = ReportFilter::Summary::CostObject;
    f.details = true;
    f.company = 1;
    f.warehouse = code(10, "Central");
    QTest::newRow("by cost object, detailed, one company and warehouse")
        << period + QStringList{"--resumo", "objeto-custo", "--detalhes", "--empresa", "1", "--almoxarifado", "10"} << f;
}

// --mostrar-sql prints the statement the run sends, as the server gets it, and
// its parameters as a PREPARE and an EXECUTE: run as printed on the server they
// give the rows of the run, and the program writes neither a file nor a row.
void TestCli::shownStatement()
{
    QFETCH(QStringList, arguments);
    QFETCH(ReportFilter, filter);
    const test::PgConnPtr owner = m_fx->db().connect();
    const QString scratchRows = QStringLiteral("SELECT count(*) FROM karvo.clausula_in_sessao");
    const QString before = test::TestDatabase::scalar(owner.get(), scratchRows);
    const QString path = m_dir.filePath(QStringLiteral("shown.csv"));
    const Outcome o = run(arguments + QStringList{QStringLiteral("--mostrar-sql"), QStringLiteral("--saida"), path});
    QVERIFY2(o.status == 0 && o.err.isEmpty(), qPrintable(o.err));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(test::TestDatabase::scalar(owner.get(), scratchRows), before);
    QVERIFY(!o.out.contains(m_fx->db().connectionString()));

    m_companies->locate(filter.company);
    ReportRun direct({[filter] { return filter; }, [] { return false; }, m_companies.get()});
    direct.prepare();
    Query &sent = direct.lastChoice().query == QLatin1String("Q_Relatorio") ? direct.Q_Relatorio()
                                                                            : direct.Q_RelatorioObjetoCusto();
    // The text between PREPARE and EXECUTE is the one the run sends.
    QVERIFY2(o.out.contains(QStringLiteral(" AS\n") + NamedParameters::parse(sent.sql()).text + QStringLiteral("\n;\nEXECUTE ")),
             qPrintable(o.out));

    Query printed;
    printed.setSql(o.out);
    printed.open();
    const auto deallocate = qScopeGuard([] {
        Query q;
        q.setSql(QStringLiteral("DEALLOCATE consumo_relatorio"));
        q.execSQL();
    });
    QVERIFY(sent.rowCount() > 0);
    QCOMPARE(printed.rowCount(), sent.rowCount());
    QCOMPARE(printed.fieldCount(), sent.fieldCount());
    for (int r = 0; r < sent.rowCount(); ++r)
        for (int c = 0; c < sent.fieldCount(); ++c) {
            QCOMPARE(printed.fieldName(c), sent.fieldName(c));
            QCOMPARE(printed.value(r, c).isNull(), sent.value(r, c).isNull());
            QCOMPARE(printed.value(r, c).toString(), sent.value(r, c).toString());
        }
    direct.close();
}

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
