#include "search/TF_PesquisaGlobal5Report.h"
#include "ui_TF_PesquisaGlobal5Report.h"

#include "base/ExceptionBoundary.h"
#include "base/MessageBoxes.h"
#include "base/SilentAbort.h"
#include "search/WaitCursor.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QStyle>

namespace consumo {

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : SearchDialogBase(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal5Report>()),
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

    setUpFifth(*m_ui, m_ui->cxGrid1);
    // clicked, not toggled: setting the options on show must not search.
    connectGuarded(m_ui->chkAtivos, &QCheckBox::clicked, this, [this] { chkAtivosClick(); });
    connectGuarded(m_ui->chkInativos, &QCheckBox::clicked, this, [this] { chkInativosClick(); });
    connectGuarded(m_ui->b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    connectGuarded(m_ui->b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    connectGuarded(m_ui->b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
    connectGuarded(&m_search.model(), &QAbstractItemModel::modelReset, this, [this] { applyLayout(); });
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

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
    showSearchPanel(true);
    showColumns(layout.columnNames, layout.columnSelected);
    m_ui->ComboBox2->setCurrentIndex(layout.operatorSelected);
    applyLayout();
    std::optional<QStringList> list;
    if (exec() == QDialog::Accepted) {
        QStringList chosen;
        m_search.collect(m_ui->cxGrid1->currentIndex().row(), chosen);
        list = chosen;
    }
    return list;
}

void TF_PesquisaGlobal5Report::FormShow()
{
    focusSearch(true);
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
                                m_ui->Word_Search->text(), caseOption(), m_ui->chkAtivos->isChecked(),
                                m_ui->chkInativos->isChecked());
    }
    if (found == 1 && !m_searchOnShow)
        B_OKClick();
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
        fitColumns();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
    if (layout.multiple)
        header->setSectionResizeMode(ReportSearch::grdColunSelecionado, QHeaderView::ResizeToContents);
    int first = 0;
    while (first < columns - 1 && grid->isColumnHidden(first))
        ++first;
    selectFirstRow(first);
}

} // namespace consumo
