#include "search/TF_PesquisaGlobal5.h"
#include "ui_TF_PesquisaGlobal5.h"

#include "base/ExceptionBoundary.h"
#include "search/WaitCursor.h"

#include <QHeaderView>
#include <QScopeGuard>

namespace consumo {

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : SearchDialogBase(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal5>()),
      m_search(SingleSearch::Generation::Quinta)
{
    m_ui->setupUi(this);
    m_ui->ComboBox2->addItems(m_search.operators());
    m_ui->DBGrid1->setModel(&m_search.model());
    m_ui->DBGrid1->horizontalHeader()->setHighlightSections(true);

    setUpFifth(*m_ui, m_ui->DBGrid1);
    sortByTitles([this](const QString &column) { m_search.sortBy(column); });
    connectGuarded(&m_search.model(), &QAbstractItemModel::modelReset, this, [this] { QueryAfterOpen(); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    const auto closer = qScopeGuard([this] { m_search.close(); });
    m_search.open(SQL, OrderField);
    return chooseRow(m_search, ResultField, DefaultField, DefaultOperator, Style);
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    int found = 0;
    {
        WaitCursor wait;
        found = m_search.search(m_ui->ComboBox1->currentText(), m_ui->ComboBox2->currentText(),
                                m_ui->Word_Search->text(), caseOption());
    }
    if (found == 1)
        B_OKClick();
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    const QVector<int> hidden = m_search.hiddenPositions();
    for (int c = 0; c < m_search.model().columnCount(); ++c)
        m_ui->DBGrid1->setColumnHidden(c, hidden.contains(c));
    int first = 0;
    while (first < m_search.model().columnCount() && hidden.contains(first))
        ++first;
    fitColumns();
    selectFirstRow(first);
}

} // namespace consumo
