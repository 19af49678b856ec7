// The CSV and XLSX files of a detailed report as the programs people open
// them with read them: openpyxl (a strict XLSX reader) and LibreOffice Calc,
// under a Brazilian and a plain locale. Numbers arrive as numbers with their
// values, dates as dates, texts as texts (never formulas), headers as written.
// LibreOffice starts once per locale and reads one small file of each format.
#include "engine/MemoryRowSource.h"
#include "engine/Report.h"
#include "export/CsvWriter.h"
#include "export/LayoutColumns.h"
#include "export/RowSourceRows.h"
#include "export/XlsxWriter.h"
#include "reports/ReportLayoutLabels.h"
#include "support/LayoutRows.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>

using namespace consumo;

namespace {

const QString kLongCode = QStringLiteral("9007199254740993"); // 2^53 + 1

// Two document lines with what trips a spreadsheet: formula-like texts,
// separators and quotes, a code beyond a double's digits, negative amounts, a
// unit value with more decimals than the report prints, empty cells.
MemoryRowSource fixtureRows()
{
    const QList<QVariantHash> lines{
        {{"TIPO", "R"}, {"DOCUMENTO", "=HYPERLINK(\"http://x\";\"a\")"}, {"USUARIO", "+ANA"},
         {"CODIGO_FAMILIA", qint64(13)}, {"DESC_FAMILIA", "13 - Serviços de Manutenção"},
         {"CODIGO_OBJETO_CUSTO", kLongCode.toLongLong()}, {"DESC_OBJETO_CUSTO", kLongCode + " - Turno noturno"},
         {"CODIGO_MATERIAL", kLongCode.toLongLong()}, {"DESC_MATERIAL", "Aço inox; \"304\""}, {"UND_MATERIAL", "kg"},
         {"CODIGO_EMPENHO", qint64(42)}, {"DESC_EMPENHO", "-2+3"}, {"QUANTIDADE", -2.5}, {"VALOR", -1221.52},
         {"VALOR_UNITARIO_MEDIO", 2.495114006514658}, {"P_DATA_INICIAL", QDate(2026, 11, 1)},
         {"P_DATA_FINAL", QDate(2026, 11, 30)}, {"DESC_TIPO", "REQUISIÇÃO"}},
        {{"TIPO", "R"}, {"DOCUMENTO", "REQ 2026/23718"}, {"USUARIO", "TCARVALHO"}, {"CODIGO_FAMILIA", qint64(13)},
         {"DESC_FAMILIA", "13 - Serviços de Manutenção"}, {"CODIGO_OBJETO_CUSTO", kLongCode.toLongLong()},
         {"DESC_OBJETO_CUSTO", kLongCode + " - Turno noturno"}, {"CODIGO_MATERIAL", qint64(1300)},
         {"DESC_MATERIAL", "Revisão de empilhadeira"}, {"UND_MATERIAL", "SV"}, {"CODIGO_EMPENHO", QVariant()},
         {"DESC_EMPENHO", QVariant()}, {"QUANTIDADE", 1000.0}, {"VALOR", 24.56}, {"VALOR_UNITARIO_MEDIO", 0.02456},
         {"P_DATA_INICIAL", QDate(2026, 11, 1)}, {"P_DATA_FINAL", QDate(2026, 11, 30)}, {"DESC_TIPO", "REQUISIÇÃO"}},
    };
    MemoryRowSource rows(test::reportColumns());
    for (const QVariantHash &line : lines) {
        QVariantList values;
        for (const QString &column : test::reportColumns())
            values << line.value(column);
        rows.addRow(values);
    }
    return rows;
}

const QStringList kHeaders{"Data Inicial", "Data Final", "Família", "Objeto Custo", "Tipo", "Documento", "Usuário",
                           "Código Material", "Material", "Und", "Código Conta Contábil", "Conta Contábil",
                           "Quantidade", "Vlr. Unitário", "Valor"};

QJsonArray text(const QString &t) { return {"s", t}; }
QJsonArray number(double n, double tolerance = 1e-9) { return {"n", n, tolerance}; }
QJsonArray date(const char *iso) { return {"d", iso}; }
QJsonArray empty() { return {"e"}; }

enum class Reader {
    Xlsx,             // our XLSX
    CsvInLibreOffice, // our CSV as LibreOffice reads it
};

// What each cell must be read as. The XLSX keeps every digit of a number
// behind the report's format; the CSV holds the digits the report prints. A
// spreadsheet keeps 15 digits of a number: the XLSX holds a longer code as
// its digits, while a CSV reader makes a number of it, rounded.
QJsonObject expected(Reader reader)
{
    const bool csv = reader == Reader::CsvInLibreOffice;
    // A CSV text that would start a formula comes behind an apostrophe.
    const auto formulaText = [&](const QString &t) { return text(csv ? "'" + t : t); };
    const QJsonArray longCode = csv ? number(kLongCode.toDouble(), 8) : text(kLongCode);
    QJsonArray headers;
    for (const QString &h : kHeaders)
        headers.append(text(h));
    const QJsonArray first{date("2026-11-01"), date("2026-11-30"), text("13 - Serviços de Manutenção"),
                           text(kLongCode + " - Turno noturno"), text("REQUISIÇÃO"),
                           formulaText("=HYPERLINK(\"http://x\";\"a\")"), formulaText("+ANA"), longCode,
                           text("Aço inox; \"304\""), text("kg"), number(42), formulaText("-2+3"), number(-2.5),
                           number(csv ? 2.495 : 2.495114006514658), number(-1221.52)};
    const QJsonArray second{date("2026-11-01"), date("2026-11-30"), text("13 - Serviços de Manutenção"),
                            text(kLongCode + " - Turno noturno"), text("REQUISIÇÃO"), text("REQ 2026/23718"),
                            text("TCARVALHO"), number(1300), text("Revisão de empilhadeira"), text("SV"), empty(),
                            empty(), number(1000), number(csv ? 0.025 : 0.02456), number(24.56)};
    return QJsonObject{{"rows", QJsonArray{headers, first, second}}};
}

void writeJson(const QString &path, const QJsonObject &object)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(object).toJson());
}

QProcessEnvironment environmentIn(const QString &locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LANG", locale);
    env.insert("LC_ALL", locale);
    env.insert("LANGUAGE", locale.startsWith("pt_BR") ? "pt_BR:pt" : "C");
    return env;
}

// Runs a program to its end; its output when it fails.
int run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env, QString *output)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted() || !p.waitForFinished(240000)) {
        *output = program + ": " + p.errorString();
        p.kill();
        p.waitForFinished();
        return -1;
    }
    *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString checker()
{
    return qEnvironmentVariable("CONSUMO_SOURCE_DIR") + "/tests/export/read_spreadsheet.py";
}

} // namespace

class TestSpreadsheetClients : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void strictReader_data() { locales(); }
    void strictReader();
    void libreOffice_data() { locales(); }
    void libreOffice();

private:
    void locales();

    QTemporaryDir m_dir;
    QString m_xlsx;
    QString m_csv;
};

void TestSpreadsheetClients::locales()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("pt_BR.UTF-8") << "pt_BR.UTF-8";
    QTest::newRow("C.UTF-8") << "C.UTF-8";
}

// The files as the batch program writes them under LANG=pt_BR.UTF-8.
void TestSpreadsheetClients::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(checker()), qPrintable(checker()));
    Report report = Report::fromFile(":/layouts/ppReport_FAnalitico.json");
    const MemoryRowSource source = fixtureRows();
    const QList<ExportColumn> columns =
        LayoutColumns::describe(report, source.fieldNames(), ReportLayoutLabels::exportHeaders());
    QStringList headers;
    for (const ExportColumn &c : columns)
        headers << c.header;
    QCOMPARE(headers, kHeaders);

    const QString saved = QString::fromLatin1(std::setlocale(LC_ALL, nullptr));
    QVERIFY(std::setlocale(LC_ALL, "pt_BR.UTF-8"));
    m_xlsx = m_dir.filePath("consumo.xlsx");
    m_csv = m_dir.filePath("texto.csv");
    RowSourceRows forXlsx(source);
    XlsxWriter(columns).write(forXlsx, m_xlsx);
    RowSourceRows forCsv(source);
    CsvWriter(columns).write(forCsv, m_csv);
    std::setlocale(LC_ALL, saved.toLatin1().constData());
    writeJson(m_dir.filePath("xlsx.json"), expected(Reader::Xlsx));
    writeJson(m_dir.filePath("csv.json"), expected(Reader::CsvInLibreOffice));
}

void TestSpreadsheetClients::strictReader()
{
    QFETCH(QString, locale);
    QString output;
    const int status = run("/usr/bin/python3", {checker(), m_xlsx, m_dir.filePath("xlsx.json")}, environmentIn(locale),
                           &output);
    QVERIFY2(status == 0, qPrintable(output));
}

// LibreOffice reads the CSV as a Brazilian CSV (";" between fields, UTF-8,
// Portuguese numbers and dates) and the XLSX as it is, and saves both as XLSX
// of its own, which the strict reader then reads.
void TestSpreadsheetClients::libreOffice()
{
    QFETCH(QString, locale);
    const QString profile = m_dir.filePath("perfil-" + locale);
    const QString out = m_dir.filePath("libreoffice-" + locale);
    QVERIFY(QDir().mkpath(out));
    QElapsedTimer clock;
    clock.start();
    QString output;
    const int status = run("soffice",
                           {"-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(), "--headless",
                            "--norestore", "--infilter=CSV:59,34,76,1,,1046", "--convert-to", "xlsx", "--outdir", out,
                            m_csv, m_xlsx},
                           environmentIn(locale), &output);
    qInfo("LibreOffice under %s: %lld ms", qPrintable(locale), clock.elapsed());
    QVERIFY2(status == 0, qPrintable(output));
    const QProcessEnvironment env = environmentIn(locale);
    QVERIFY2(run("/usr/bin/python3", {checker(), out + "/texto.xlsx", m_dir.filePath("csv.json")}, env, &output) == 0,
             qPrintable("CSV: " + output));
    QVERIFY2(run("/usr/bin/python3", {checker(), out + "/consumo.xlsx", m_dir.filePath("xlsx.json")}, env, &output)
                 == 0,
             qPrintable("XLSX: " + output));
}

QTEST_MAIN(TestSpreadsheetClients)
#include "tst_spreadsheetclients.moc"
