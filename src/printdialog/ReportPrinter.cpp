#include "printdialog/ReportPrinter.h"

#include "engine/Report.h"
#include "print/PrintJob.h"
#include "printdialog/QtPrintDialogParts.h"
#include "base/MessageBoxes.h"
#include "base/SafeFileWriter.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>

namespace consumo {

namespace {

QString &lastFolder()
{
    static QString folder; // for the session: the process the module lives in
    return folder;
}

void tell(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    if (!text.isEmpty())
        MessageBoxes::show(icon, parent, QStringLiteral("Impressão"), text);
}

QString fileNameOf(const QString &title)
{
    static const QRegularExpression notInNames(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString name = title;
    name.replace(notInNames, QStringLiteral("-"));
    name = name.trimmed();
    return (name.isEmpty() || name.startsWith(QLatin1Char('.')) ? QStringLiteral("Relatório") + name : name)
           + QStringLiteral(".pdf");
}

QString paperName(const QPageSize &size)
{
    switch (size.id()) {
    case QPageSize::Letter:
        return QStringLiteral("Carta");
    case QPageSize::Legal:
        return QStringLiteral("Ofício");
    default:
        return size.name();
    }
}

// Qt's dialog fills its page setup with a queue's default paper (Letter on
// many queues) whatever the printer holds, and hands it to the printer when
// accepted, even when the user never opened it. This shows the report's own
// page there whenever the page setup opens, and tells whether the user
// accepted a page setup of their own.
class FixedPage : public QObject {
public:
    FixedPage(QtPrintDialogParts &parts, const QPageLayout &fixed) : QObject(&parts), m_fixed(fixed)
    {
        parts.whenPageSetup([this](QDialog &setup, QComboBox *sizes, QRadioButton *portrait) {
            show(sizes, portrait);
            connect(&setup, &QDialog::accepted, this, [this] { m_chosen = true; });
        });
        // Another queue gets a new page setup: what was chosen before is gone.
        if (QComboBox *queues = parts.queues())
            connect(queues, &QComboBox::currentIndexChanged, this, [this] { m_chosen = false; });
    }
    bool userChose() const { return m_chosen; }

private:
    void show(QComboBox *sizes, QRadioButton *portrait) const
    {
        const int index = sizes ? sizes->findText(m_fixed.pageSize().name()) : -1;
        if (index >= 0)
            sizes->setCurrentIndex(index);
        if (portrait && !portrait->isChecked())
            portrait->click();
    }

    QPageLayout m_fixed;
    bool m_chosen = false;
};

// Qt's print dialog, before it accepts print to file, opens the chosen name
// to see whether it can be written (appending, and creating it if missing,
// then removing the name): through a link it creates the file the link
// points to, and on a FIFO it waits forever. The name is checked first, as
// the safe writer checks it; a refused one is told here, with the dialog
// still open for another name.
class PrintDialog : public QPrintDialog {
public:
    PrintDialog(QPrinter *printer, QWidget *parent) : QPrintDialog(printer, parent), m_parts(new QtPrintDialogParts(*this))
    {
        m_checkedFirst = m_parts->checkFirst([this] { return nameAccepted(); });
    }

    QtPrintDialogParts &parts() const { return *m_parts; }

    void accept() override
    {
        if (m_checkedFirst || nameAccepted())
            QPrintDialog::accept();
    }

private:
    bool nameAccepted()
    {
        const QLineEdit *file = m_parts->fileName();
        if (!file || !file->isEnabled() || file->text().isEmpty())
            return true;
        try {
            SafeFileWriter::forPath(file->text()).checkTarget();
        } catch (const FileWriteError &e) {
            tell(this, QMessageBox::Warning, e.message());
            return false;
        }
        return true;
    }

    QtPrintDialogParts *m_parts; // a child of the dialog
    bool m_checkedFirst = false;
};

} // namespace

void ReportPrinter::setUp(QPrinter &printer, const PageDocument &document)
{
    PrintJob::setUp(printer, document);
}

QString ReportPrinter::proposedFile(const QString &title)
{
    const QString folder = lastFolder().isEmpty() ? QDir::homePath() : lastFolder();
    return QDir(folder).filePath(fileNameOf(title));
}

QString ReportPrinter::ignoredChoices(const QPageLayout &fixed, const QPageLayout &chosen)
{
    QStringList ignored;
    if (!chosen.pageSize().isEquivalentTo(fixed.pageSize()))
        ignored << QStringLiteral("papel %1").arg(paperName(chosen.pageSize()));
    if (chosen.orientation() != fixed.orientation())
        ignored << QStringLiteral("orientação paisagem");
    const QMarginsF a = chosen.margins(QPageLayout::Millimeter), b = fixed.margins(QPageLayout::Millimeter);
    if (qAbs(a.left() - b.left()) > 0.05 || qAbs(a.top() - b.top()) > 0.05 || qAbs(a.right() - b.right()) > 0.05
        || qAbs(a.bottom() - b.bottom()) > 0.05)
        ignored << QStringLiteral("margens");
    if (ignored.isEmpty())
        return {};
    const QString last = ignored.takeLast();
    const QString list = ignored.isEmpty() ? last : ignored.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
    return QStringLiteral("A página do relatório é fixa, %1 retrato, como o seu layout a define, e não muda pelo que "
                          "foi escolhido na impressão (%2): o relatório sai em %1 retrato.")
        .arg(paperName(fixed.pageSize()), list);
}

bool ReportPrinter::print(Report &report, QPrinter &printer, QWidget *parent)
{
    // Every print starts afresh, whatever the last one from this printer chose.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    printer.setPageOrder(QPrinter::FirstPageFirst);
    printer.setCopyCount(1);
    setUp(printer, PrintJob::blankOf(report));
    const QPageLayout fixed = printer.pageLayout();

    PrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, report.allowPrintToFile());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    const FixedPage *page = new FixedPage(dialog.parts(), fixed);
    // Print to file proposes the report's title in the last folder used.
    if (printer.outputFileName().isEmpty()) {
        if (QLineEdit *file = dialog.parts().fileName())
            file->setText(proposedFile(report.title()));
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        lastFolder() = QFileInfo(printer.outputFileName()).absolutePath();

    const QStringList queueOptions = dialog.parts().queueOptions(printer);
    tell(parent, QMessageBox::Information, page->userChose() ? ignoredChoices(fixed, printer.pageLayout()) : QString());
    tell(parent, QMessageBox::Warning, dialog.parts().missingMessage());
    tell(parent, QMessageBox::Warning, PrintJob::print(report, printer, queueOptions));
    return true;
}

void ReportPrinter::print(const PageDocument &document, QPrinter &printer)
{
    tell(nullptr, QMessageBox::Warning, PrintJob::print(document, printer, QtPrintDialogParts::queueOptionsOf(printer)));
}

void ReportPrinter::printWithoutDialog(Report &report, QPrinter &printer, QWidget *parent)
{
    tell(parent, QMessageBox::Warning, PrintJob::print(report, printer, QtPrintDialogParts::queueOptionsOf(printer)));
}

} // namespace consumo
