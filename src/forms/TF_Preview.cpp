/*
 * Runs the preview window: it ties the page viewer, the side panel, the find bar, printing and
 * export together. Execute() builds the document and its search, hands the document to the views
 * and blocks in exec(); the layout starts only when the page field is first entered. Searching and
 * counting go in short timer steps, while an export runs within one call that takes events, so
 * other handlers can run in the middle of it. The viewer leads the rest: its page change updates
 * the page field, the highlights, the outline and the thumbnails. Pages count from 1 in the viewer
 * and from 0 in the search and the models.
 */
#include "forms/TF_Preview.h"

#include "ui_TF_Preview.h"

#include "controls/TNumEdit.h"
#include "engine/PagedDocument.h"
#include "engine/PagedSearch.h"
#include "engine/Report.h"
#include "printdialog/ReportPrinter.h"
#include "base/ExceptionBoundary.h"
#include "base/PopupFirst.h"
#include "forms/CutEntryToolTip.h"
#include "forms/ExportFileDialog.h"
#include "forms/PageFieldKeys.h"
#include "forms/PageNumberText.h"
#include "forms/PageOutlineModel.h"
#include "forms/PageThumbnailModel.h"
#include "forms/PageViewer.h"
#include "forms/PreviewExportProgress.h"
#include "forms/PreviewFindBar.h"
#include "forms/PreviewIcons.h"
#include "forms/PreviewKeys.h"
#include "forms/ZoomChoice.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <optional>

namespace consumo {

namespace {

// A search step: short enough that paints and keys go through between steps.
constexpr int kFindStepMs = 20;

} // namespace

TF_Preview::TF_Preview(QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::TF_Preview>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    QStyle *s = style();
    m_ui->B_Sair->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    m_ui->B_Imprime->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    m_ui->B_Localiza->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->B_Painel->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    m_ui->B_Exporta->setIcon(PreviewIcons::exportFile());
    m_ui->B_Continua->setIcon(PreviewIcons::continuous());
    m_ui->B_DuasPaginas->setIcon(PreviewIcons::twoPages());
    m_ui->SpeedButton3->setIcon(s->standardIcon(QStyle::SP_MediaSkipBackward));
    m_ui->SpeedButton4->setIcon(s->standardIcon(QStyle::SP_MediaSeekBackward));
    m_ui->SpeedButton5->setIcon(s->standardIcon(QStyle::SP_MediaSeekForward));
    m_ui->SpeedButton6->setIcon(s->standardIcon(QStyle::SP_MediaSkipForward));
    QFont pageFont(QStringLiteral("MS Sans Serif"));
    pageFont.setPixelSize(13);
    pageFont.setBold(true);
    m_ui->NumEdit1->setFont(pageFont);

    m_outline = new PageOutlineModel(this);
    QTreeView *tree = m_ui->TV_Estrutura;
    tree->setModel(m_outline);
    // Entries keep their whole text: the column grows with them and the
    // panel scrolls sideways; an entry the panel's edge cuts shows in a tool tip.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setTextElideMode(Qt::ElideNone);
    CutEntryToolTip::install(tree);
    m_thumbnails = new PageThumbnailModel(this);
    QListView *thumbnails = m_ui->LV_Miniaturas;
    thumbnails->setModel(m_thumbnails);
    thumbnails->setViewMode(QListView::IconMode);
    thumbnails->setFlow(QListView::TopToBottom);
    thumbnails->setWrapping(false);
    thumbnails->setMovement(QListView::Static);
    thumbnails->setIconSize(m_thumbnails->pictureSize());
    // Cells are 16 px wider and 24 px taller than the pictures, so neighbours stay apart.
    thumbnails->setGridSize(m_thumbnails->pictureSize() + QSize(16, 24));
    // Only the second pane has a stretch factor, so it takes the width gained when the window
    // grows.
    m_ui->Splitter1->setStretchFactor(1, 1);
    m_ui->Splitter1->setSizes({260, 800});

    m_findTimer = new QTimer(this);
    // An interval of 0 fires once the waiting events are handled. findStep() and countStep() stop
    // their timer on entry and start it again only when work is left.
    m_findTimer->setInterval(0);
    m_countTimer = new QTimer(this);
    m_countTimer->setInterval(0);

    QWidget::setTabOrder(m_ui->LV_Miniaturas, m_ui->Panel_Localiza->field());
    // Esc in the open zoom list closes the list, not the window.
    PopupFirst::install(this);
    // Created before connectHandlers(), which connects to its signal.
    m_exportProgress = new PreviewExportProgress(
        {m_ui->L_Status, m_ui->B_Interrompe, {m_ui->B_Imprime, m_ui->B_Exporta}, {m_ui->Imprime1, m_ui->Exportar1}},
        this);
    // The export commands start disabled, until a caller supplies an exporter.
    setExport(nullptr);
    connectHandlers();
}

TF_Preview::~TF_Preview() = default;

PageViewer *TF_Preview::viewer() const { return m_ui->ppViewer1; }
TNumEdit *TF_Preview::pageField() const { return m_ui->NumEdit1; }
QComboBox *TF_Preview::zoomList() const { return m_ui->AdrockComboBox1; }
QLabel *TF_Preview::statusLabel() const { return m_ui->L_Status; }
QMenu *TF_Preview::popupMenu() const { return m_ui->PopupMenu1; }

void TF_Preview::connectHandlers()
{
    Ui::TF_Preview &ui = *m_ui;
    connectGuarded(ui.NumEdit1, &TNumEdit::exited, this, [this] { NumEdit1Exit(m_ui->NumEdit1); });
    PageFieldKeys *pageKeys = PageFieldKeys::install(ui.NumEdit1);
    connectGuarded(pageKeys, &PageFieldKeys::entered, this, [this] { NumEdit1Enter(m_ui->NumEdit1); });
    connectGuarded(pageKeys, &PageFieldKeys::keyPressed, this, [this](int key, Qt::KeyboardModifiers modifiers) {
        NumEdit1KeyDown(m_ui->NumEdit1, key, modifiers);
    });
    connectGuarded(ui.ppViewer1, &PageViewer::pageChanged, this, [this] { ppViewer1PageChange(m_ui->ppViewer1); });
    connectGuarded(ui.ppViewer1, &PageViewer::statusChanged, this,
                   [this] { ppViewer1StatusChange(m_ui->ppViewer1); });
    // activated comes only from a choice by the user, so setting the index in code does not get
    // here.
    connectGuarded(ui.AdrockComboBox1, &QComboBox::activated, this,
                   [this] { AdrockComboBox1Change(m_ui->AdrockComboBox1); });
    connectGuarded(ui.SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(m_ui->SpeedButton3); });
    connectGuarded(ui.SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(m_ui->SpeedButton4); });
    connectGuarded(ui.SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(m_ui->SpeedButton5); });
    connectGuarded(ui.SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(m_ui->SpeedButton6); });
    connectGuarded(ui.B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(m_ui->B_Imprime); });
    connectGuarded(ui.B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(m_ui->B_Sair); });
    connectGuarded(ui.Imprime1, &QAction::triggered, this, [this] { Imprime1Click(m_ui->Imprime1); });
    connectGuarded(ui.Irparapgina1, &QAction::triggered, this, [this] { Irparapgina1Click(m_ui->Irparapgina1); });
    connectGuarded(ui.Zoom1, &QAction::triggered, this, [this] { Zoom1Click(m_ui->Zoom1); });
    connectGuarded(ui.Sair1, &QAction::triggered, this, [this] { Sair1Click(m_ui->Sair1); });

    connectGuarded(ui.B_Interrompe, &QToolButton::clicked, this, [this] { B_InterrompeClick(m_ui->B_Interrompe); });
    connectGuarded(ui.B_Painel, &QToolButton::clicked, this, [this] { B_PainelClick(m_ui->B_Painel); });
    connectGuarded(ui.B_Exporta, &QToolButton::clicked, this, [this] { ExportarClick(m_ui->B_Exporta); });
    connectGuarded(ui.Exportar1, &QAction::triggered, this, [this] { ExportarClick(m_ui->Exportar1); });
    connectGuarded(ui.B_Localiza, &QToolButton::clicked, this, [this] { Localizar1Click(m_ui->B_Localiza); });
    connectGuarded(ui.Localizar1, &QAction::triggered, this, [this] { Localizar1Click(m_ui->Localizar1); });
    connectGuarded(ui.LocalizaProxima1, &QAction::triggered, this, [this] { FindNext(true); });
    connectGuarded(ui.LocalizaAnterior1, &QAction::triggered, this, [this] { FindNext(false); });
    connectGuarded(ui.Panel_Localiza, &PreviewFindBar::findRequested, this,
                   [this](const QString &text, const TextSearch::Options &options, PagedSearch::Direction direction) {
                       // The search takes over the bar's text and options first, as FindNext()
                       // works with what the search holds.
                       useSearch(text, options);
                       FindNext(direction == PagedSearch::Direction::Forward);
                   });
    connectGuarded(ui.Panel_Localiza, &PreviewFindBar::searchChanged, this,
                   [this](const QString &text, const TextSearch::Options &options) { searchChanged(text, options); });
    connectGuarded(ui.Panel_Localiza, &PreviewFindBar::closed, this, [this] { findClosed(); });
    connectGuarded(m_exportProgress, &PreviewExportProgress::runningChanged, this,
                   [this](bool running) { exportRunningChanged(running); });
    connectGuarded(m_findTimer, &QTimer::timeout, this, [this] { findStep(); });
    connectGuarded(m_countTimer, &QTimer::timeout, this, [this] { countStep(); });
    connectGuarded(ui.B_Continua, &QToolButton::toggled, this, [this](bool on) {
        m_ui->ppViewer1->setContinuous(on);
        // The focus returns to the page field, whose keys move and scroll the viewer.
        m_ui->NumEdit1->setFocus(Qt::OtherFocusReason);
    });
    connectGuarded(ui.B_DuasPaginas, &QToolButton::toggled, this, [this](bool on) {
        m_ui->ppViewer1->setTwoPages(on);
        m_ui->NumEdit1->setFocus(Qt::OtherFocusReason);
    });
    connectGuarded(ui.TV_Estrutura, &QTreeView::clicked, this,
                   [this](const QModelIndex &index) { outlineClicked(index); });
    connectGuarded(ui.LV_Miniaturas, &QListView::clicked, this,
                   [this](const QModelIndex &index) { m_ui->ppViewer1->gotoPage(index.row() + 1); });
}

// Blocks until the window closes. Only the report's address is kept, so the report must live until
// this returns.
void TF_Preview::Execute(Report &report)
{
    m_report = &report;
    m_document = std::make_unique<PagedDocument>(report);
    m_search = std::make_unique<PagedSearch>(*m_document);
    // The bar may still hold the text of an earlier run, which the new search does not know.
    useSearch(m_ui->Panel_Localiza->text(), m_ui->Panel_Localiza->options());
    connectGuarded(m_document.get(), &PagedDocument::pageCountChanged, this, [this] { showLayoutProgress(); });
    connectGuarded(m_document.get(), &PagedDocument::finished, this, [this] { showLayoutProgress(); });
    // The outline learns of new pages before the viewer shows one, so the
    // shown page always has its entry to mark.
    m_outline->setDocument(m_document.get());
    m_thumbnails->setDocument(m_document.get());
    m_ui->ppViewer1->setDocument(m_document.get());
    // The order matters: the timers stop before the search they use goes, the views let go of the
    // document before it is destroyed, and the search goes before the document it was built on.
    const auto release = qScopeGuard([this] {
        m_findTimer->stop();
        m_countTimer->stop();
        m_ui->ppViewer1->setDocument(nullptr);
        m_outline->setDocument(nullptr);
        m_thumbnails->setDocument(nullptr);
        m_search.reset();
        m_document.reset();
        m_report = nullptr;
    });
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

// Clearing m_executed lets the next entry into the page field start the layout.
void TF_Preview::FormShow(QObject *sender)
{
    Q_UNUSED(sender);
    m_executed = false;
    // The zoom is set directly below, so the list's own signals are not needed here.
    const QSignalBlocker quiet(m_ui->AdrockComboBox1);
    m_ui->AdrockComboBox1->setCurrentIndex(0);
    m_ui->ppViewer1->setZoomSetting(PageViewer::ZoomSetting::PageWidth);
}

// Starts the layout once per showing; later entries return at once. m_executed is set only after
// begin() has returned, so a begin() that throws is tried again on the next entry.
void TF_Preview::NumEdit1Enter(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_executed || !m_document)
        return;
    m_document->begin();
    m_executed = true;
    m_document->layOutInBackground();
    showLayoutProgress();
}

// Also serves Enter in the field, through PageMove::FieldPage. A page not counted yet is passed on
// as it is, and the viewer waits for it.
void TF_Preview::NumEdit1Exit(QObject *sender)
{
    Q_UNUSED(sender);
    m_ui->ppViewer1->gotoPage(PageNumberText::toPageNumber(m_ui->NumEdit1->value()));
}

// The page move comes before the vertical one, so that a position refers to the page then shown.
// PageUp at the top of page 5 first goes to page 4 and then asks for the scroll bottom, which is
// by then that of page 4.
void TF_Preview::NumEdit1KeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift)
{
    PageViewer *viewer = m_ui->ppViewer1;
    QScrollBar *vertical = viewer->verticalScrollBar();
    QScrollBar *horizontal = viewer->horizontalScrollBar();
    // Positions within the shown page, also when the pages scroll as one sheet.
    const PreviewKeys::Scroll scroll{viewer->pageScroll(), vertical->singleStep(), viewer->pageScrollBottom(),
                                     horizontal->value(), horizontal->singleStep()};
    const PreviewKeys::Action action = PreviewKeys::forKey(key, shift, scroll);
    switch (action.page) {
    case PreviewKeys::PageMove::None:
        break;
    case PreviewKeys::PageMove::FieldPage:
        NumEdit1Exit(sender);
        break;
    case PreviewKeys::PageMove::First:
        viewer->firstPage();
        break;
    case PreviewKeys::PageMove::Prior:
        viewer->priorPage();
        break;
    case PreviewKeys::PageMove::Next:
        viewer->nextPage();
        break;
    case PreviewKeys::PageMove::Last:
        viewer->lastPage();
        break;
    }
    switch (action.vertical) {
    case PreviewKeys::Vertical::Keep:
        break;
    case PreviewKeys::Vertical::Value:
        viewer->setPageScroll(action.verticalValue);
        break;
    case PreviewKeys::Vertical::Bottom:
        viewer->setPageScroll(viewer->pageScrollBottom());
        break;
    }
    // Empty unless the key was Left or Right; a value of 0 is a real position, so it cannot stand
    // for "no move".
    if (action.horizontal)
        horizontal->setValue(*action.horizontal);
}

// Everything that follows the shown page is brought up to date here, whichever way the page was
// changed: buttons, keys, scrolling, a search or a click in the panel.
void TF_Preview::ppViewer1PageChange(QObject *sender)
{
    Q_UNUSED(sender);
    const int page = m_ui->ppViewer1->absolutePageNo();
    m_ui->NumEdit1->setValue(page);
    markHits();
    markOutlinePage();
    // Skipped while the panel is hidden; B_PainelClick() catches up when it opens.
    if (m_ui->Tabs_Painel->isVisible())
        m_ui->LV_Miniaturas->setCurrentIndex(m_thumbnails->index(page - 1));
}

void TF_Preview::ppViewer1StatusChange(QObject *sender)
{
    Q_UNUSED(sender);
    m_ui->L_Status->setText(m_ui->ppViewer1->statusText());
}

void TF_Preview::AdrockComboBox1Change(QObject *sender)
{
    Q_UNUSED(sender);
    const ZoomChoice choice = ZoomChoice::fromText(m_ui->AdrockComboBox1->currentText());
    switch (choice.kind) {
    case ZoomChoice::Kind::PageWidth:
        m_ui->ppViewer1->setZoomSetting(PageViewer::ZoomSetting::PageWidth);
        break;
    case ZoomChoice::Kind::WholePage:
        m_ui->ppViewer1->setZoomSetting(PageViewer::ZoomSetting::WholePage);
        break;
    case ZoomChoice::Kind::Percentage:
        m_ui->ppViewer1->setZoomPercentage(choice.percentage);
        break;
    // A text that gives no zoom leaves the present one as it is.
    case ZoomChoice::Kind::None:
        break;
    }
    m_ui->NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::SpeedButton3Click(QObject *) { m_ui->ppViewer1->firstPage(); }
void TF_Preview::SpeedButton4Click(QObject *) { m_ui->ppViewer1->priorPage(); }
void TF_Preview::SpeedButton5Click(QObject *) { m_ui->ppViewer1->nextPage(); }
void TF_Preview::SpeedButton6Click(QObject *) { m_ui->ppViewer1->lastPage(); }

void TF_Preview::B_ImprimeClick(QObject *sender)
{
    Q_UNUSED(sender);
    // m_report is null outside Execute().
    if (m_report)
        ReportPrinter::print(*m_report, m_printer, this);
}

void TF_Preview::B_SairClick(QObject *sender)
{
    Q_UNUSED(sender);
    close();
}

// Goes through the button because click() does nothing while the button is disabled, as it is
// during an export.
void TF_Preview::Imprime1Click(QObject *) { m_ui->B_Imprime->click(); }
void TF_Preview::Irparapgina1Click(QObject *) { m_ui->NumEdit1->setFocus(Qt::ShortcutFocusReason); }
void TF_Preview::Zoom1Click(QObject *) { m_ui->AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }

// Each call ends one activity, and the window closes on the first call that finds none of the
// three. With an export and a layout both running, it takes three: one for each of them and one to
// close. The counting of further occurrences is not among them and does not delay closing.
void TF_Preview::Sair1Click(QObject *sender)
{
    Q_UNUSED(sender);
    // Esc first stops what is running: an export, a search, then the page count.
    if (m_exportProgress->isRunning()) {
        B_InterrompeClick(m_ui->B_Interrompe);
    } else if (m_findTimer->isActive()) {
        m_findTimer->stop();
        m_ui->Panel_Localiza->clearStatus();
    } else if (m_document && m_document->isLayingOut()) {
        B_InterrompeClick(m_ui->B_Interrompe);
    } else {
        m_ui->B_Sair->click();
    }
}

void TF_Preview::B_InterrompeClick(QObject *sender)
{
    Q_UNUSED(sender);
    // The export goes first: a layout running at the same time continues, and a second click
    // reaches it.
    if (m_exportProgress->isRunning())
        m_exportProgress->stop();
    else if (m_document)
        m_document->cancel();
}

// One button serves both the export and the layout, so it may be hidden only when neither runs.
// That is why both sides call this when their state changes, instead of setting the visibility
// themselves.
void TF_Preview::showLayoutProgress()
{
    m_ui->B_Interrompe->setVisible(m_exportProgress->isRunning() || (m_document && m_document->isLayingOut()));
}

// The exporter is not owned: it must stay alive while it is set here. Null switches off the button
// and the menu entry alike.
void TF_Preview::setExport(PreviewExport *exporter)
{
    m_export = exporter;
    m_ui->B_Exporta->setEnabled(exporter != nullptr);
    m_ui->Exportar1->setEnabled(exporter != nullptr);
}

void TF_Preview::ExportarClick(QObject *sender)
{
    Q_UNUSED(sender);
    if (!m_export || m_exportProgress->isRunning() || !m_report)
        return;
    const std::optional<ExportFileTypes::Choice> choice = ExportFileDialog::ask(this, m_export->proposedName());
    // No choice means the user gave up, and nothing is written.
    if (!choice)
        return;
    exportTo(*choice);
}

void TF_Preview::exportTo(const ExportFileTypes::Choice &choice)
{
    // The window keeps taking its events while the file is written: printing
    // and a second export wait, Interromper and Esc stop this one.
    m_exportProgress->run(choice.path, [&](const PreviewExport::Progress &progress) {
        m_export->write(choice.format, choice.path, progress);
    });
}

// At the end the viewer's status replaces the last row count. After a finished or stopped export,
// run() then writes the outcome over it; after a failure the viewer's text stays.
void TF_Preview::exportRunningChanged(bool running)
{
    showLayoutProgress();
    if (!running)
        m_ui->L_Status->setText(m_ui->ppViewer1->statusText());
}

bool TF_Preview::isExporting() const { return m_exportProgress->isRunning(); }

// QDialog sends both Esc and the close box here, and close() from B_SairClick() too. During an
// export this call comes from events taken inside run(), with the writer still on the stack, so it
// only asks for the stop and leaves the window open. Closing takes another request once the export
// has ended.
void TF_Preview::reject()
{
    if (m_exportProgress->isRunning()) {
        m_exportProgress->stop();
        return;
    }
    QDialog::reject();
}

void TF_Preview::B_PainelClick(QObject *sender)
{
    Q_UNUSED(sender);
    m_ui->Tabs_Painel->setVisible(!m_ui->Tabs_Painel->isVisible());
    // The thumbnails did not follow the page while the panel was hidden, so the shown one is
    // marked now. With no page shown there is nothing to mark.
    if (m_ui->Tabs_Painel->isVisible() && m_ui->ppViewer1->absolutePageNo() > 0)
        m_ui->LV_Miniaturas->setCurrentIndex(m_thumbnails->index(m_ui->ppViewer1->absolutePageNo() - 1));
    // The outline kept its current entry while hidden, and only has to bring it into view.
    if (m_ui->Tabs_Painel->isVisible())
        m_ui->TV_Estrutura->scrollTo(m_ui->TV_Estrutura->currentIndex());
}

// The page is 0-based here, and -1 when nothing shows. With page 5 shown, an entry whose PageRole
// is 4 is left alone, be it the page or a group on it; otherwise the top-level row 4, the page
// itself, becomes current.
void TF_Preview::markOutlinePage()
{
    const int page = m_ui->ppViewer1->absolutePageNo() - 1;
    m_outline->setCurrentPage(page);
    QTreeView *tree = m_ui->TV_Estrutura;
    // A group the user picked on the shown page stays picked.
    const QModelIndex current = tree->currentIndex();
    if (page < 0 || (current.isValid() && current.data(PageOutlineModel::PageRole).toInt() == page))
        return;
    const QModelIndex node = m_outline->index(page, 0);
    tree->setCurrentIndex(node);
    tree->scrollTo(node);
}

// Top-level entries are pages, and the ones below them are places on a page. The page is asked for
// first, as revealTop() works on the page shown.
void TF_Preview::outlineClicked(const QModelIndex &index)
{
    m_ui->ppViewer1->gotoPage(index.data(PageOutlineModel::PageRole).toInt() + 1);
    if (index.parent().isValid())
        m_ui->ppViewer1->revealTop(index.data(PageOutlineModel::TopRole).toReal());
}

void TF_Preview::Localizar1Click(QObject *sender)
{
    Q_UNUSED(sender);
    m_ui->Panel_Localiza->open();
}

// Without a text this only opens the bar and waits for one. If the bar was closed but the search
// still has its text, the bar opens and the search goes on at once.
void TF_Preview::FindNext(bool forward)
{
    if (!m_search || !m_document || !m_document->isStarted())
        return;
    if (!m_ui->Panel_Localiza->isVisible() || m_search->text().isEmpty()) {
        Localizar1Click(this);
        if (m_search->text().isEmpty())
            return;
    }
    // The shown page is passed 0-based: 4 for page 5. When nothing shows, the subtraction gives -1
    // and qMax makes it page 0.
    m_search->start(forward ? PagedSearch::Direction::Forward : PagedSearch::Direction::Backward,
                    qMax(0, m_ui->ppViewer1->absolutePageNo() - 1));
    m_findTimer->start();
}

// Does one slice of about 20 ms and shows where the search stands. Only Pending starts the timer
// again; the other outcomes end the search.
void TF_Preview::findStep()
{
    // Stopped first, so a failing step does not come back on the next turn.
    m_findTimer->stop();
    const PagedSearch::Outcome outcome = m_search->resume(kFindStepMs);
    switch (outcome) {
    case PagedSearch::Outcome::Pending:
        m_ui->Panel_Localiza->showSearching(m_search->pageReached() + 1);
        m_findTimer->start();
        return;
    case PagedSearch::Outcome::NotFound:
        // A valid current occurrence means an earlier step found one, so the bar says there are no
        // more instead of that the text does not occur.
        m_ui->Panel_Localiza->showNotFound(m_search->current().isValid());
        return;
    case PagedSearch::Outcome::Found: {
        const TextSearch::Hit hit = m_search->current();
        m_ui->ppViewer1->gotoPage(hit.page + 1);
        // Called here as well as on a page change, because the next occurrence may lie on the page
        // already shown, where only the stronger mark has to move.
        markHits();
        m_ui->ppViewer1->revealTop(hit.rect.top());
        showFindPosition();
        // The total is counted on after the occurrence shows, so the user does not wait for it.
        if (!m_search->isCountComplete())
            m_countTimer->start();
        return;
    }
    }
}

// Both the search and the count call this, so the same text gains a higher total as the pages are
// counted. The search's 0-based page is turned into the user's numbering.
void TF_Preview::showFindPosition()
{
    if (!m_search || !m_search->current().isValid())
        return;
    m_ui->Panel_Localiza->showPosition(m_search->currentOrdinal(), m_search->countSoFar(), m_search->isCountComplete(),
                                       m_search->current().page + 1);
}

void TF_Preview::countStep()
{
    // Stopped before the work, as in findStep(), so a count that throws is not repeated.
    m_countTimer->stop();
    if (!m_search)
        return;
    const bool more = m_search->countMore(kFindStepMs);
    // While a search runs, the bar tells the page it has reached, and the count must not write
    // over that.
    if (!m_findTimer->isActive())
        showFindPosition();
    if (more)
        m_countTimer->start();
}

// What was found no longer holds; the find bar has cleared its count.
void TF_Preview::searchChanged(const QString &text, const TextSearch::Options &options)
{
    // Steps still to come would go on with a search or a count the user has just replaced.
    m_findTimer->stop();
    m_countTimer->stop();
    useSearch(text, options);
    markHits();
}

// Does nothing outside Execute(), where no search exists; Execute() reads the bar itself once it
// has built one.
void TF_Preview::useSearch(const QString &text, const TextSearch::Options &options)
{
    if (!m_search)
        return;
    m_search->setText(text);
    m_search->setOptions(options);
}

// Gives the viewer the hits of the shown page and says which is the current one. With the bar
// hidden or no page shown it clears the marks, so callers need not tell these cases apart.
void TF_Preview::markHits()
{
    PageViewer *viewer = m_ui->ppViewer1;
    if (!m_search || !m_ui->Panel_Localiza->isVisible() || viewer->absolutePageNo() <= 0) {
        viewer->setHighlights({});
        return;
    }
    const QList<TextSearch::Hit> hits = m_search->hitsOn(viewer->absolutePageNo() - 1);
    QList<QRectF> places;
    int current = -1;
    for (const TextSearch::Hit &hit : hits) {
        const TextSearch::Hit &at = m_search->current();
        // Page, item and offset are compared together, since one item can hold the text more than
        // once. The index is taken before the hit is appended: for the third hit, places holds two
        // entries and current becomes 2.
        if (at.isValid() && at.page == hit.page && at.item == hit.item && at.offset == hit.offset)
            current = int(places.size());
        places << hit.rect;
    }
    viewer->setHighlights(places, current);
}

void TF_Preview::CloseFind() { m_ui->Panel_Localiza->closeBar(); }

// The bar is already hidden when closed() arrives, so markHits() takes its clearing branch. The
// search keeps its text, and FindNext() can pick it up again.
void TF_Preview::findClosed()
{
    m_findTimer->stop();
    m_countTimer->stop();
    markHits();
    m_ui->NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored. They must not move the window or put the zoom back to page width.
    if (event->spontaneous())
        return;
    if (const QScreen *screen = this->screen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Exceptions must not pass through Qt's event delivery, so the handler runs inside the
    // boundary.
    ExceptionBoundary::run([this] { FormShow(this); });
}

void TF_Preview::contextMenuEvent(QContextMenuEvent *event)
{
    m_ui->PopupMenu1->popup(event->globalPos());
}

} // namespace consumo
