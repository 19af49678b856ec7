#include "search/TF_PesquisaGlobal5Report.h"
#include "ui_TF_PesquisaGlobal5Report.h"

#include "base/ExceptionBoundary.h"
#include "base/MessageBoxes.h"
#include "base/SilentAbort.h"
#include "search/SearchDialogSupport.h"
#include "search/WaitCursor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QStyle>

namespace consumo {

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal5Report>()),
      parametrosPesquisa(m_search.parametrosPesquisa)
{
    m_ui->setupUi(this);
    m_search.LimpaParametros();
    m_ui->ComboBox2->addItems(ReportSearch::operators());
    m_ui->cxGrid1->setModel(&m_search.model());
    m_ui->cxGrid1->setSortingEnabled(true);
    m_ui->cxGrid1->horizontalHeader()->setSortIndicatorShown(true);
    QPalette selected = m_ui->cxGrid1->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        selected.setColor(group, QPalette::Highlight, QColor(10, 36, 106));
        selected.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    m_ui->cxGrid1->setPalette(selected);
    m_ui->b_SelecionarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_ui->b_DesmarcarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    m_ui->b_InverterSelecao->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    m_popupMenu1 = SearchDialogSupport::gridMenu(this, m_ui->Pesquisar1, m_ui->OK1, m_ui->Cancela1);
    m_popupMenu2 = SearchDialogSupport::searchMenu(this, m_ui->Localizar1);
    addAction(m_ui->Pesquisar1);   // F3 anywhere in the dialog
    SearchDialogSupport::popupOn(this, m_popupMenu1);
    SearchDialogSupport::popupOn(m_ui->cxGrid1, m_popupMenu1);
    SearchDialogSupport::popupOn(m_ui->Word_Search, m_popupMenu2);

    SearchDialogSupport::connectCommand(this, m_ui->B_OK, {m_ui->OK1}, [this] { B_OKClick(); });
    SearchDialogSupport::connectCommand(this, m_ui->B_Cancela, {m_ui->Cancela1}, [this] { B_CancelaClick(); });
    SearchDialogSupport::connectCommand(this, m_ui->B_Localiza, {m_ui->Pesquisar1, m_ui->Localizar1},
                                        [this] { B_LocalizaClick(); });
    connectGuarded(m_ui->Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    // clicked, not toggled: setting the options on show must not search.
    connectGuarded(m_ui->chkAtivos, &QCheckBox::clicked, this, [this] { chkAtivosClick(); });
    connectGuarded(m_ui->chkInativos, &QCheckBox::clicked, this, [this] { chkInativosClick(); });
    connectGuarded(m_ui->cxGrid1, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex &index) { cxGrid1DBTableView1DblClick(index); });
    connectGuarded(m_ui->b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    connectGuarded(m_ui->b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    connectGuarded(m_ui->b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
    connectGuarded(&m_search.model(), &QAbstractItemModel::modelReset, this, [this] { applyLayout(); });
    m_ui->Word_Search->installEventFilter(this);
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

SearchComparison TF_PesquisaGlobal5Report::Predicado(const QString &operador, const QString &valor)
{
    return SearchFilter::predicado(operador, valor);
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // A failure goes on to the caller, which must not take it for Cancel; the
    // parameters are reset and the query closed either way.
    const auto reset = qScopeGuard([this] {
        m_search.LimpaParametros();
        m_search.close();
    });
    const ReportSearch::Layout layout = m_search.prepare();
    m_ui->pnlMultiplasSelecao->setVisible(layout.multiple);
    m_ui->pnlAtivo->setVisible(layout.activityShown);
    SearchDialogSupport::showSearchPanel(true, m_ui->Panel1, m_ui->B_Localiza, m_ui->Pesquisar1);
    SearchDialogSupport::showColumns(m_ui->ComboBox1, layout.columnNames, layout.columnSelected);
    m_ui->ComboBox2->setCurrentIndex(layout.operatorSelected);
    applyLayout();
    arrange();
    std::optional<QStringList> list;
    if (exec() == QDialog::Accepted) {
        QStringList chosen;
        m_search.collect(m_ui->cxGrid1->currentIndex().row(), chosen);
        list = chosen;
    }
    return list;
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ExceptionBoundary::run([this] { FormShow(); });
}

void TF_PesquisaGlobal5Report::FormShow()
{
    m_ui->Word_Search->setFocus();
    m_ui->Word_Search->selectAll();
    m_ui->chkAtivos->setChecked(true);
    m_ui->chkInativos->setChecked(false);
    m_searchOnShow = true;
    const auto reset = qScopeGuard([this] { m_searchOnShow = false; });
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::done(int result)
{
    FormCloseQuery(result);
    QDialog::done(result);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(int result)
{
    // Closing without OK ends the call: the parameters go back to defaults.
    if (result != QDialog::Accepted)
        m_search.LimpaParametros();
}

void TF_PesquisaGlobal5Report::B_OKClick() { accept(); }

void TF_PesquisaGlobal5Report::B_CancelaClick() { reject(); }

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    if (m_search.lacksActivityOption(m_ui->chkAtivos->isChecked(), m_ui->chkInativos->isChecked())) {
        MessageBoxes::show(QMessageBox::Information, this, windowTitle(), mensagemSituacao());
        throw SilentAbort();
    }
    int found = 0;
    {
        WaitCursor wait;
        found = m_search.search(m_ui->ComboBox1->currentText(), m_ui->ComboBox2->currentText(),
                                m_ui->Word_Search->text(),
                                SearchDialogSupport::caseOption(m_ui->RadioMinuscula, m_ui->RadioIdentico),
                                m_ui->chkAtivos->isChecked(), m_ui->chkInativos->isChecked());
    }
    if (found == 1 && !m_searchOnShow)
        B_OKClick();
}

void TF_PesquisaGlobal5Report::Word_SearchChange()
{
    m_ui->B_Localiza->setEnabled(!m_ui->Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::chkAtivosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::chkInativosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_search.markRow(index.row());
    B_OKClick();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() { m_search.mark(ReportSearch::Marking::SelecionarTodos); }

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() { m_search.mark(ReportSearch::Marking::DesmarcarTodos); }

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() { m_search.mark(ReportSearch::Marking::InverterSelecao); }

void TF_PesquisaGlobal5Report::applyLayout()
{
    // After every opening: the positions the call shows, widths by column
    // count, the first row current.
    const ReportSearch::Layout &layout = m_search.layout();
    QTableView *grid = m_ui->cxGrid1;
    QHeaderView *header = grid->horizontalHeader();
    const int columns = m_search.model().columnCount();
    for (int p = 0; p < columns; ++p)
        grid->setColumnHidden(p, p >= layout.positionShown.size() || !layout.positionShown[p]);
    if (columns == 0)
        return;
    // Fresh rows come in the statement's order: no column is sorted.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    if (layout.fittedToContent) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        grid->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
    if (layout.multiple)
        header->setSectionResizeMode(ReportSearch::grdColunSelecionado, QHeaderView::ResizeToContents);
    int first = 0;
    while (first < columns - 1 && grid->isColumnHidden(first))
        ++first;
    SearchDialogSupport::selectFirstRow(grid, first);
}

void TF_PesquisaGlobal5Report::keyPressEvent(QKeyEvent *event)
{
    if (!SearchDialogSupport::confirmOrCancel(event, [this] { B_OKClick(); }, [this] { B_CancelaClick(); }))
        QDialog::keyPressEvent(event);
}

bool TF_PesquisaGlobal5Report::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->Word_Search
        && SearchDialogSupport::searchOnEnter(event, [this] { B_LocalizaClick(); }, m_ui->cxGrid1))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal5Report::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrange();
}

void TF_PesquisaGlobal5Report::arrange()
{
    // Panels stacked as shown, the marking panel at the bottom, the grid between.
    SearchDialogSupport::arrange(this, {m_ui->ToolBar1, m_ui->Panel1, m_ui->pnlAtivo}, m_ui->cxGrid1,
                                 m_ui->pnlMultiplasSelecao);
}

} // namespace consumo
