#include "search/TF_PesquisaGlobal.h"
#include "ui_TF_PesquisaGlobal.h"

#include "base/ExceptionBoundary.h"
#include "base/MessageBoxes.h"
#include "search/WaitCursor.h"

#include <QScopeGuard>
#include <QStyle>

namespace consumo {

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : SearchDialogBase(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal>())
{
    m_ui->setupUi(this);
    m_ui->B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->DBGrid1->setModel(&m_search.model());

    Parts parts = namedParts(*m_ui);
    parts.grid = m_ui->DBGrid1;
    parts.search = m_ui->B_Pesquisa;
    parts.panelSearchEntry = m_ui->Pesquisar2;
    parts.searchMenuOwner = m_ui->Panel1;
    setUp(parts, Reach::Grid, {m_ui->Word_Search, m_ui->RadioButton1, m_ui->RadioButton2, m_ui->RadioButton3});
    sortByTitles([this](const QString &column) {
        m_search.sortBy(column, [this] {
            MessageBoxes::show(QMessageBox::Critical, this, windowTitle(), mensagemErroFiltro());
        });
    });
    connectGuarded(&m_search.model(), &QAbstractItemModel::modelReset, this, [this] {
        fitColumns();
        selectFirstRow();
    });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QVariant TF_PesquisaGlobal::Open()
{
    const auto closer = qScopeGuard([this] { m_search.close(); });
    m_ui->Panel1->setVisible(WordSearch);
    if (exec() != QDialog::Accepted)
        return QVariant();
    return m_search.confirm(ResultField, m_ui->DBGrid1->currentIndex().row());
}

void TF_PesquisaGlobal::FormShow()
{
    m_ui->Pesquisar1->setEnabled(WordSearch);
    m_ui->Word_Search->clear();
    if (WordSearch) {
        m_ui->Panel1->show();
        m_ui->Word_Search->setFocus();
        m_search.bindWordSearch(m_ui->Word_Search->text(), mode());
    } else {
        m_ui->Panel1->hide();
        m_ui->DBGrid1->setFocus();
    }
    m_search.close();
    m_search.reopen();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    WaitCursor wait;
    m_search.bindWordSearch(m_ui->Word_Search->text(), mode());
    m_search.close();
    m_search.reopen();
}

PatternSearch::Mode TF_PesquisaGlobal::mode() const
{
    if (m_ui->RadioButton2->isChecked())
        return PatternSearch::Mode::IniciadoPor;
    if (m_ui->RadioButton3->isChecked())
        return PatternSearch::Mode::FinalizadoPor;
    return PatternSearch::Mode::Conteudo;
}

} // namespace consumo
