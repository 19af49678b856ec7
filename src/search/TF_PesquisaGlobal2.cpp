#include "search/TF_PesquisaGlobal2.h"
#include "ui_TF_PesquisaGlobal2.h"

#include "base/ExceptionBoundary.h"
#include "search/WaitCursor.h"

#include <QScopeGuard>
#include <QStyle>

namespace consumo {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : SearchDialogBase(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal2>()),
      m_search(SingleSearch::Generation::Segunda)
{
    m_ui->setupUi(this);
    m_ui->ComboBox2->addItems(m_search.operators());
    m_ui->B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->DBGrid1->setModel(&m_search.model());

    Parts parts = namedPanelParts(*m_ui);
    parts.grid = m_ui->DBGrid1;
    parts.search = m_ui->B_Pesquisa;
    parts.panelSearchEntry = m_ui->Localizar1;
    parts.searchMenuOwner = m_ui->Panel1;
    setUp(parts, Reach::Dialog,
          {m_ui->Word_Search, m_ui->ComboBox1, m_ui->ComboBox2, m_ui->RadioMaiuscula, m_ui->RadioMinuscula,
           m_ui->RadioIdentico});
    sortByTitles([this](const QString &column) { m_search.sortBy(column); });
    connectGuarded(&m_search.model(), &QAbstractItemModel::modelReset, this, [this] {
        fitColumns();
        selectFirstRow();
    });
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    const auto closer = qScopeGuard([this] { m_search.close(); });
    m_search.open(SQL);
    return chooseRow(m_search, ResultField, DefaultField, DefaultOperator, Style);
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    WaitCursor wait;
    m_search.search(m_ui->ComboBox1->currentText(), m_ui->ComboBox2->currentText(), m_ui->Word_Search->text(),
                    caseOption());
}

} // namespace consumo
