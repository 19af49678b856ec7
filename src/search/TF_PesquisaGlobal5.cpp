#include "search/TF_PesquisaGlobal5.h"
#include "ui_TF_PesquisaGlobal5.h"

#include "base/ExceptionBoundary.h"
#include "search/SearchDialogSupport.h"
#include "search/WaitCursor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>

namespace consumo {

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal5>()),
      m_search(SingleSearch::Generation::Quinta)
{
    m_ui->setupUi(this);
    m_ui->ComboBox2->addItems(m_search.operators());
    m_ui->DBGrid1->setModel(&m_search.model());
    SearchDialogSupport::setUpTitles(m_ui->DBGrid1);
    m_ui->DBGrid1->horizontalHeader()->setHighlightSections(true);

    m_popupMenu1 = SearchDialogSupport::gridMenu(this, m_ui->Pesquisar1, m_ui->OK1, m_ui->Cancela1);
    m_popupMenu2 = SearchDialogSupport::searchMenu(this, m_ui->Localizar1);
    addAction(m_ui->Pesquisar1);   // F3 anywhere in the dialog
    SearchDialogSupport::popupOn(this, m_popupMenu1);
    SearchDialogSupport::popupOn(m_ui->DBGrid1, m_popupMenu1);
    SearchDialogSupport::popupOn(m_ui->Word_Search, m_popupMenu2);

    SearchDialogSupport::connectCommand(this, m_ui->B_OK, {m_ui->OK1}, [this] { B_OKClick(); });
    SearchDialogSupport::connectCommand(this, m_ui->B_Cancela, {m_ui->Cancela1}, [this] { B_CancelaClick(); });
    SearchDialogSupport::connectCommand(this, m_ui->B_Localiza, {m_ui->Pesquisar1, m_ui->Localizar1},
                                        [this] { B_LocalizaClick(); });
    connectGuarded(m_ui->Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    connectGuarded(m_ui->DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connectGuarded(m_ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int section) { DBGrid1TitleClick(section); });
    connectGuarded(&m_search.model(), &QAbstractItemModel::modelReset, this, [this] { QueryAfterOpen(); });
    m_ui->Word_Search->installEventFilter(this);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

SearchComparison TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor)
{
    return SearchFilter::predicado(operador, valor);
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    const auto closer = qScopeGuard([this] { m_search.close(); });

    m_search.open(SQL, OrderField);
    const bool withPanel = Style == pgWordSearch;
    SearchDialogSupport::showSearchPanel(withPanel, m_ui->Panel1, m_ui->B_Localiza, m_ui->Pesquisar1);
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

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ExceptionBoundary::run([this] { FormShow(); });
}

void TF_PesquisaGlobal5::FormShow()
{
    if (m_ui->Panel1->isVisibleTo(this)) {
        m_ui->Word_Search->setFocus();
        m_ui->Word_Search->selectAll();
    } else {
        m_ui->DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_OKClick() { accept(); }

void TF_PesquisaGlobal5::B_CancelaClick() { reject(); }

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    int found = 0;
    {
        WaitCursor wait;
        found = m_search.search(m_ui->ComboBox1->currentText(), m_ui->ComboBox2->currentText(),
                                m_ui->Word_Search->text(),
                                SearchDialogSupport::caseOption(m_ui->RadioMinuscula, m_ui->RadioIdentico));
    }
    if (found == 1)
        B_OKClick();
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    m_ui->B_Localiza->setEnabled(!m_ui->Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::DBGrid1DblClick() { B_OKClick(); }

void TF_PesquisaGlobal5::DBGrid1TitleClick(int section)
{
    const QString column = m_search.model().headerData(section, Qt::Horizontal).toString();
    WaitCursor wait;
    m_search.sortBy(column);
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    const QVector<int> hidden = m_search.hiddenPositions();
    for (int c = 0; c < m_search.model().columnCount(); ++c)
        m_ui->DBGrid1->setColumnHidden(c, hidden.contains(c));
    int first = 0;
    while (first < m_search.model().columnCount() && hidden.contains(first))
        ++first;
    SearchDialogSupport::selectFirstRow(m_ui->DBGrid1, first);
}

void TF_PesquisaGlobal5::keyPressEvent(QKeyEvent *event)
{
    if (!SearchDialogSupport::confirmOrCancel(event, [this] { B_OKClick(); }, [this] { B_CancelaClick(); }))
        QDialog::keyPressEvent(event);
}

bool TF_PesquisaGlobal5::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->Word_Search
        && SearchDialogSupport::searchOnEnter(event, [this] { B_LocalizaClick(); }, m_ui->DBGrid1))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal5::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrange();
}

void TF_PesquisaGlobal5::arrange()
{
    // The toolbar and the search panel stay on top; the grid takes the rest.
    SearchDialogSupport::arrange(this, {m_ui->ToolBar1, m_ui->Panel1}, m_ui->DBGrid1);
}

} // namespace consumo
