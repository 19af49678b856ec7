// The detailed layouts print a document number whole: the longest number the
// ERP's document columns hold (20 characters), in the forms the ERP writes and
// in its widest capitals, on the page model and in the PDF's text.
#include "engine/MemoryRowSource.h"
#include "pdf/PdfExporter.h"
#include "engine/Report.h"
#include "engine/TextMeasurer.h"
#include "support/LayoutRows.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace consumo;

namespace {

// karvo_mat.requisicao, karvo_ven.requisicao_produto and the stock ledger keep
// the document in varchar(20); a direct application shows its invoice number.
constexpr int kDocumentLength = 20;

const QStringList kDocuments{
    "REQ 2026/12345678901", // a requisition, as the ERP numbers it
    "DEV 2026/12345678901", // a return
    "RP-12345678901234567", // a product requisition
    "NF 12345678901234567", // a purchase's ledger entry
    "12345678901234567890", // an invoice number of 20 digits
    "MMMMMMMMMMMMMMMMMMMM", // the widest capitals
    "WWWWWWWWWWWWWWWWWWWW",
};

MemoryRowSource rowsWith(const QStringList &documents)
{
    MemoryRowSource rows(test::reportColumns());
    for (const QString &document : documents) {
        QVariantHash row{{"TIPO", "R"}, {"DOCUMENTO", document}, {"USUARIO", "TCARVALHO"},
                         {"CODIGO_FAMILIA", 13.0}, {"DESC_FAMILIA", "13 - Serviços de Manutenção"},
                         {"CODIGO_OBJETO_CUSTO", 1433.0}, {"DESC_OBJETO_CUSTO", "1433 - Turno noturno"},
                         {"CODIGO_MATERIAL", 1300.0}, {"DESC_MATERIAL", "Revisão de empilhadeira econômico 1300"},
                         {"UND_MATERIAL", "UN"}, {"CODIGO_EMPENHO", 110.0},
                         {"DESC_EMPENHO", "Empenho 110/2025 - Contrato de manutenção"},
                         {"QUANTIDADE", -98765.43}, {"VALOR", -987654321.98}, {"VALOR_UNITARIO_MEDIO", 99999.9999},
                         {"P_DATA_INICIAL", QDate(2026, 11, 1)}, {"P_DATA_FINAL", QDate(2026, 11, 30)},
                         {"DESC_TIPO", "REQUISIÇÃO"}};
        QVariantList values;
        for (const QString &column : test::reportColumns())
            values << row.value(column);
        rows.addRow(values);
    }
    return rows;
}

} // namespace

class TestDocumentNumbers : public QObject {
    Q_OBJECT

private slots:
    void wholeOnThePage_data();
    void wholeOnThePage();
    void wholeInThePdfText_data() { layouts(); }
    void wholeInThePdfText();

private:
    void layouts();
};

void TestDocumentNumbers::layouts()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("ppReport_FAnalitico") << "ppReport_FAnalitico";
    QTest::newRow("ppReport_OAnalitico") << "ppReport_OAnalitico";
}

void TestDocumentNumbers::wholeOnThePage_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("document");
    for (const char *layout : {"ppReport_FAnalitico", "ppReport_OAnalitico"}) {
        for (const QString &document : kDocuments)
            QTest::addRow("%s %s", layout, qPrintable(document)) << layout << document;
    }
}

// Printed with every character, inside its column and clear of the user's
// column beside it, at a readable size.
void TestDocumentNumbers::wholeOnThePage()
{
    QFETCH(QString, layout);
    QFETCH(QString, document);
    QCOMPARE(document.size(), kDocumentLength);
    Report report = Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(layout));
    const MemoryRowSource rows = rowsWith({document});
    report.setRowSource(&rows);
    const PageDocument doc = report.generate();

    // The document stands left of the user on the detail row.
    const PageItem *user = nullptr;
    const PageItem *printed = nullptr;
    QCOMPARE(doc.pages.size(), 1);
    const Page &page = doc.pages.first();
    for (const PageItem &item : page.items) {
        if (item.kind == PageItem::Kind::Text && item.text == "TCARVALHO")
            user = &item;
    }
    QVERIFY(user);
    for (const PageItem &item : page.items) {
        if (item.kind == PageItem::Kind::Text && &item != user && qAbs(item.rect.top() - user->rect.top()) < 0.01
            && item.rect.left() < user->rect.left())
            printed = &item;
    }
    QVERIFY2(printed, "no document on the page");
    QCOMPARE(printed->text, document);
    QVERIFY(printed->font.pointSizeF() >= 5.0);
    QVERIFY(TextMeasurer::width(printed->font, printed->text) <= printed->rect.width() + 1e-6);
    QVERIFY(printed->rect.right() < user->rect.left());
}

// The whole numbers are what a reader finds and copies from the PDF.
void TestDocumentNumbers::wholeInThePdfText()
{
    QFETCH(QString, layout);
    Report report = Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(layout));
    const MemoryRowSource rows = rowsWith(kDocuments);
    report.setRowSource(&rows);
    QTemporaryDir dir;
    const QString path = dir.filePath("documentos.pdf");
    PdfExporter::write(report.generate(), path);
    const QString text = test::pdfText(path);
    for (const QString &document : kDocuments)
        QVERIFY2(text.contains(document), qPrintable(document + "\n" + text));
}

QTEST_MAIN(TestDocumentNumbers)
#include "tst_documentnumbers.moc"
