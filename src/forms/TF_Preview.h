#pragma once

#include "engine/TextSearch.h"
#include "forms/ExportFileTypes.h"

#include <QDialog>
#include <QPrinter>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QTimer;

namespace Ui {
class TF_Preview;
}

namespace consumo {

class PagedDocument;
class PagedSearch;
class PageOutlineModel;
class PageThumbnailModel;
class PageViewer;
class PreviewExportProgress;
class Report;
class TNumEdit;

// The module's preview window. Execute() shows a report modally: its pages
// are laid out as they are asked for, the first at once and the count
// growing in the status bar while the user reads. Besides paging, zoom and
// printing it has a side panel with the outline and page thumbnails, a
// find bar (Ctrl+F) and "Exportar" (Ctrl+E) to PDF, CSV or XLSX.
class TF_Preview : public QDialog {
    Q_OBJECT

public:
    explicit TF_Preview(QWidget *owner = nullptr);
    ~TF_Preview() override;

    // Shows the report modally; returns when the window closes.
    void Execute(Report &report);
    // The report has been generated into the viewer since the window was last shown.
    bool Executed() const { return m_executed; }
    // What "Exportar" writes with; not owned. Without one the command is off.
    void setExport(PreviewExport *exporter);
    bool isExporting() const;

    PageViewer *viewer() const;           // ppViewer1
    TNumEdit *pageField() const;          // NumEdit1
    QComboBox *zoomList() const;          // AdrockComboBox1
    QLabel *statusLabel() const;          // L_Status
    QMenu *popupMenu() const;             // PopupMenu1
    PagedDocument *document() const { return m_document.get(); }
    QPrinter &printer() { return m_printer; }

    void FormShow(QObject *sender);
    void NumEdit1Enter(QObject *sender);
    void NumEdit1Exit(QObject *sender);
    void NumEdit1KeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);
    void ppViewer1PageChange(QObject *sender);
    void ppViewer1StatusChange(QObject *sender);
    void AdrockComboBox1Change(QObject *sender);
    void SpeedButton3Click(QObject *sender);
    void SpeedButton4Click(QObject *sender);
    void SpeedButton5Click(QObject *sender);
    void SpeedButton6Click(QObject *sender);
    void B_ImprimeClick(QObject *sender);
    void B_SairClick(QObject *sender);
    void Imprime1Click(QObject *sender);
    void Irparapgina1Click(QObject *sender);
    void Zoom1Click(QObject *sender);
    void Sair1Click(QObject *sender);

    // Beyond the paging panel: stopping the page count, the side panel, the find bar.
    void B_InterrompeClick(QObject *sender);
    void B_PainelClick(QObject *sender);
    void Localizar1Click(QObject *sender);
    void FindNext(bool forward);
    void CloseFind();
    void ExportarClick(QObject *sender);

public slots:
    // While a file is being written, closing stops the export and keeps the window.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void connectHandlers();
    void findStep();
    void countStep();
    void showFindPosition();
    void searchChanged(const QString &text, const TextSearch::Options &options);
    void useSearch(const QString &text, const TextSearch::Options &options);
    void findClosed();
    void markHits();
    void showLayoutProgress();
    void outlineClicked(const QModelIndex &index);
    void exportTo(const ExportFileTypes::Choice &choice);
    void exportRunningChanged(bool running);
    void markOutlinePage();

    std::unique_ptr<Ui::TF_Preview> m_ui;
    Report *m_report = nullptr;
    std::unique_ptr<PagedDocument> m_document;
    std::unique_ptr<PagedSearch> m_search;
    PageOutlineModel *m_outline = nullptr;
    PageThumbnailModel *m_thumbnails = nullptr;
    QTimer *m_findTimer = nullptr;
    QTimer *m_countTimer = nullptr;   // counts the occurrences after a find
    QPrinter m_printer{QPrinter::HighResolution};
    bool m_executed = false;
    PreviewExport *m_export = nullptr;
    PreviewExportProgress *m_exportProgress = nullptr;
};

} // namespace consumo
