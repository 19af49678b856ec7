#include "search/TF_PesquisaGlobal2.h"
#include "ui_TF_PesquisaGlobal2.h"

#include "base/ExceptionBoundary.h"
#include "search/SearchDialogSupport.h"
#include "search/WaitCursor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QStyle>

namespace consumo {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal2>()),
      m_search(SingleSearch::Generation::Segunda)
{
    m_ui->setupUi(this);
    m_ui->ComboBox2->addItems(m_search.operators());
    m_ui->B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->DBGrid1->setModel(&m_search.model());
    SearchDialogSupport::setUpTitles(m_ui->DBGrid1);

    m_popupMenu1 = SearchDialogSupport::gridMenu(this, m_ui->Pesquisar1, m_ui->OK1, m_ui->Cancela1);
    m_popupMenu2 = SearchDialogSupport::searchMenu(this, m_ui->Localizar1);
    addAction(m_ui->Pesquisar1);   // F3 anywhere in the dialog
    SearchDialogSupport::popupOn(this, m_popupMenu1);
    SearchDialogSupport::popupOn(m_ui->DBGrid1, m_popupMenu1);
    SearchDialogSupport::popupOn(m_ui->Panel1, m_popupMenu2);

    SearchDialogSupport::connectCommand(this, m_ui->B_OK, {m_ui->OK1}, [this] { B_OKClick(); });
    SearchDialogSupport::connectCommand(this, m_ui->B_Cancela, {m_ui->Cancela1}, [this] { B_CancelaClick(); });
    SearchDialogSupport::connectCommand(this, m_ui->B_Pesquisa, {m_ui->Pesquisar1, m_ui->Localizar1},
                                        [this] { B_PesquisaClick(); });
    connectGuarded(m_ui->DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connectGuarded(m_ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int section) { DBGrid1TitleClick(section); });
    connectGuarded(&m_search.model(), &QAbstractItemModel::modelReset, this,
                   [this] { SearchDialogSupport::selectFirstRow(m_ui->DBGrid1); });
    // Enter in the search box, the lists or the case options searches.
    for (QWidget *w : {static_cast<QWidget *>(m_ui->Word_Search), static_cast<QWidget *>(m_ui->ComboBox1),
                       static_cast<QWidget *>(m_ui->ComboBox2), static_cast<QWidget *>(m_ui->RadioMaiuscula),
                       static_cast<QWidget *>(m_ui->RadioMinuscula), static_cast<QWidget *>(m_ui->RadioIdentico)})
        w->installEventFilter(this);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

SearchComparison TF_PesquisaGlobal2::Predicado(const QString &operador, const QString &valor)
{
    return SearchFilter::predicado(operador, valor);
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    const auto closer = qScopeGuard([this] { m_search.close(); });

    m_search.open(SQL);
    const bool withPanel = Style == pgWordSearch;
    SearchDialogSupport::showSearchPanel(withPanel, m_ui->Panel1, m_ui->B_Pesquisa, m_ui->Pesquisar1);
    if (withPanel) {
        const SearchColumnList columns = m_search.columnList(DefaultField);
        SearchDialogSupport::showColumns(m_ui->ComboBox1, columns.names, columns.selected);
        SearchDialogSupport::selectOperator(m_ui->ComboBox2, DefaultOperator);
    }
    arrange();
    if (exec() != QDialog::Accepted)
        return QVariant();
    return m_search.result(ResultField, m_ui->DBGrid1->currentIndex().row());
}

void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ExceptionBoundary::run([this] { FormShow(); });
}

void TF_PesquisaGlobal2::FormShow()
{
    if (m_ui->Panel1->isVisibleTo(this))
        m_ui->Word_Search->setFocus();
    else
        m_ui->DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::B_OKClick() { accept(); }

void TF_PesquisaGlobal2::B_CancelaClick() { reject(); }

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    WaitCursor wait;
    m_search.search(m_ui->ComboBox1->currentText(), m_ui->ComboBox2->currentText(), m_ui->Word_Search->text(),
                    SearchDialogSupport::caseOption(m_ui->RadioMinuscula, m_ui->RadioIdentico));
}

void TF_PesquisaGlobal2::DBGrid1DblClick() { B_OKClick(); }

void TF_PesquisaGlobal2::DBGrid1TitleClick(int section)
{
    const QString column = m_search.model().headerData(section, Qt::Horizontal).toString();
    WaitCursor wait;
    m_search.sortBy(column);
}

void TF_PesquisaGlobal2::keyPressEvent(QKeyEvent *event)
{
    if (!SearchDialogSupport::confirmOrCancel(event, [this] { B_OKClick(); }, [this] { B_CancelaClick(); }))
        QDialog::keyPressEvent(event);
}

bool TF_PesquisaGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType() && m_ui->Panel1->isAncestorOf(static_cast<QWidget *>(watched))
        && SearchDialogSupport::searchOnEnter(event, [this] { B_PesquisaClick(); }, m_ui->DBGrid1))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal2::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrange();
}

void TF_PesquisaGlobal2::arrange()
{
    SearchDialogSupport::arrange(this, {m_ui->ToolBar1, m_ui->Panel1}, m_ui->DBGrid1);
}

} // namespace consumo
