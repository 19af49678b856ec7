/*
 * Asks where and in which format to save, and returns a choice only once any existing target has
 * been confirmed. ask() builds a new dialog on each round from the folder, name and filter at
 * hand, and fitTo() widens it so that the proposed name can be read. Folder and format are kept in
 * one static record that the next call starts from; cancelling returns nothing and leaves that
 * record alone.
 */
#include "forms/ExportFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

namespace consumo {

namespace {

// What the last export chose, for this session only.
struct LastChoice {
    QString folder = QDir::homePath();
    ExportFileTypes::Format format = ExportFileTypes::Format::Pdf;
};

LastChoice &lastChoice()
{
    static LastChoice last;
    return last;
}

bool confirmReplace(QWidget *parent, const QString &path)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Exportar o relatório"),
                    QObject::tr("O arquivo %1 já existe. Deseja substituí-lo?").arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Plain text keeps a path that contains markup characters from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QObject::tr("&Sim"));
    box.button(QMessageBox::No)->setText(QObject::tr("&Não"));
    // Enter pressed without reading must not replace the file.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

void ExportFileDialog::fitTo(QFileDialog &dialog, const QString &fileName)
{
    // The margins around a text in a header section and beside a file's icon.
    constexpr int kSectionPadding = 32;
    constexpr int kIconAndMargins = 48;
    // The dialog is not shown yet: activating the layout gives the child widgets the widths that
    // the sums below subtract.
    if (dialog.layout())
        dialog.layout()->activate();
    int wanted = dialog.width();
    // Found by the object name inside Qt's own dialog; if there is no such child, this step is
    // skipped and the width stays.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        const QFontMetrics titles(header->font());
        const QFontMetrics names(details->font());
        // Sum of the visible sections. With columns of 500, a dialog of 600 and a viewport of 400,
        // the dialog needs 500 + 200 + 32 = 732.
        int columns = 0;
        for (int section = 0; section < header->count(); ++section) {
            const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
            int width = titles.horizontalAdvance(title) + kSectionPadding;
            // The first section holds the file names, so it must also fit the proposed one with
            // its icon.
            if (section == 0)
                width = qMax(width, names.horizontalAdvance(fileName) + kIconAndMargins);
            width = qMax(header->sectionSize(section), width);
            header->resizeSection(section, width);
            if (!header->isSectionHidden(section))
                columns += width;
        }
        // The side bar and the frame around the list take what the dialog
        // has beyond the list's own width.
        wanted = qMax(wanted, columns + (dialog.width() - details->viewport()->width()) + kSectionPadding);
    }
    if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        // The dialog grows by what the field lacks: at 600 wide, with a field of 350 and 450
        // needed, it becomes 700.
        const int needed = name->fontMetrics().horizontalAdvance(fileName) + kSectionPadding;
        wanted = qMax(wanted, dialog.width() + needed - name->width());
    }
    // Applied last, so that neither of the widths above can exceed the screen.
    if (const QScreen *screen = dialog.screen())
        wanted = qMin(wanted, screen->availableGeometry().width());
    dialog.resize(wanted, dialog.height());
}

std::optional<ExportFileTypes::Choice> ExportFileDialog::ask(QWidget *parent, const QString &proposedName)
{
    LastChoice &last = lastChoice();
    QString proposed = ExportFileTypes::withSuffix(proposedName, last.format);
    // The remembered folder may have been removed since the last export; the home folder then
    // takes its place.
    QString folder = QFileInfo(last.folder).isDir() ? last.folder : QDir::homePath();
    QString filter = ExportFileTypes::nameFilter(last.format);
    // Refusing the replacement comes back here, with the folder, name and type just chosen already
    // filled in.
    for (;;) {
        QFileDialog dialog(parent, QObject::tr("Exportar o relatório"), folder);
        dialog.setObjectName(QStringLiteral("SaveDialog_Exporta"));
        // The dialog never replaces on its own: the name may still get its extension.
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.setLabelText(QFileDialog::LookIn, QObject::tr("Salvar em:"));
        dialog.setLabelText(QFileDialog::FileName, QObject::tr("Nome do arquivo:"));
        dialog.setLabelText(QFileDialog::FileType, QObject::tr("Tipo:"));
        dialog.setLabelText(QFileDialog::Accept, QObject::tr("Salvar"));
        dialog.setLabelText(QFileDialog::Reject, QObject::tr("Cancelar"));
        dialog.setNameFilters(ExportFileTypes::nameFilters());
        // The filter must come after the list it is picked from.
        dialog.selectNameFilter(filter);
        dialog.selectFile(proposed);
        fitTo(dialog, proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // The path can differ from the one selected in the dialog, so the checks below use
        // choice.path.
        const ExportFileTypes::Choice choice =
            ExportFileTypes::choose(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter());
        const QFileInfo target(choice.path);
        folder = target.absolutePath();
        filter = ExportFileTypes::nameFilter(choice.format);
        proposed = target.fileName();
        if (QFileInfo(folder).isDir())
            last.folder = folder;
        // Remembered even when the replacement is then refused.
        last.format = choice.format;
        // exists() follows a link and is false when its target is gone; isSymLink() makes such a
        // link ask as well.
        if (!(target.exists() || target.isSymLink()) || confirmReplace(parent, choice.path))
            return choice;
    }
}

} // namespace consumo
