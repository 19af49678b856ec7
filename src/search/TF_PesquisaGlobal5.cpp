#include "search/TF_PesquisaGlobal5.h"
#include "ui_TF_PesquisaGlobal5.h"

#include "errors/ExceptionBoundary.h"
#include "search/WaitCursor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace consumo {

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal5>()),
      m_search(SingleSearch::Generation::Quinta)
{
    m_ui->setupUi(this);
    m_ui->ComboBox2->addItems(m_search.operators());
    m_ui->DBGrid1->setModel(&m_search.model());
    QFont titleFont = m_ui->DBGrid1->horizontalHeader()->font();
    titleFont.setBold(true);
    m_ui->DBGrid1->horizontalHeader()->setFont(titleFont);
    m_ui->DBGrid1->horizontalHeader()->setSectionsClickable(true);
    m_ui->DBGrid1->horizontalHeader()->setHighlightSections(true);

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_popupMenu1->addAction(m_ui->Pesquisar1);
    m_popupMenu1->addSeparator();
    m_popupMenu1->addAction(m_ui->OK1);
    m_popupMenu1->addAction(m_ui->Cancela1);
    m_popupMenu2 = new QMenu(this);
    m_popupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    m_popupMenu2->addAction(m_ui->Localizar1);
    addAction(m_ui->Pesquisar1);   // F3 anywhere in the dialog

    setContextMenuPolicy(Qt::CustomContextMenu);
    m_ui->DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ui->Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(this, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { m_popupMenu1->popup(mapToGlobal(p)); });
    connectGuarded(m_ui->DBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { m_popupMenu1->popup(m_ui->DBGrid1->viewport()->mapToGlobal(p)); });
    connectGuarded(m_ui->Word_Search, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { m_popupMenu2->popup(m_ui->Word_Search->mapToGlobal(p)); });

    connectGuarded(m_ui->B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connectGuarded(m_ui->B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connectGuarded(m_ui->B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connectGuarded(m_ui->Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
    connectGuarded(m_ui->OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connectGuarded(m_ui->Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    connectGuarded(m_ui->Localizar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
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
    struct Closer {
        SingleSearch &search;
        ~Closer() { search.close(); }
    } closer{m_search};

    m_search.open(SQL, OrderField);
    const bool withPanel = Style == pgWordSearch;
    m_ui->Panel1->setVisible(withPanel);
    m_ui->B_Localiza->setVisible(withPanel);
    m_ui->Pesquisar1->setEnabled(withPanel);
    if (withPanel) {
        const SearchColumnList columns = m_search.columnList(DefaultField);
        m_ui->ComboBox1->clear();
        m_ui->ComboBox1->addItems(columns.names);
        m_ui->ComboBox1->setCurrentIndex(columns.selected);
        const bool operatorInList = DefaultOperator >= 1 && DefaultOperator <= m_ui->ComboBox2->count();
        m_ui->ComboBox2->setCurrentIndex(operatorInList ? DefaultOperator - 1 : -1);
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
                                m_ui->Word_Search->text(), caseOption());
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
    if (m_search.model().rowCount() > 0)
        m_ui->DBGrid1->setCurrentIndex(m_search.model().index(0, first));
}

SearchCase TF_PesquisaGlobal5::caseOption() const
{
    if (m_ui->RadioMinuscula->isChecked())
        return SearchCase::Minusculas;
    if (m_ui->RadioIdentico->isChecked())
        return SearchCase::Identico;
    return SearchCase::Maiusculas;
}

void TF_PesquisaGlobal5::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ExceptionBoundary::run([this] { B_OKClick(); });
        return;
    case Qt::Key_Escape:
        ExceptionBoundary::run([this] { B_CancelaClick(); });
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TF_PesquisaGlobal5::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ExceptionBoundary::run([this] { B_LocalizaClick(); });
            if (isVisible())
                m_ui->DBGrid1->setFocus();
            return true;
        }
    }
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
    const int w = width();
    m_ui->ToolBar1->setGeometry(0, 0, w, m_ui->ToolBar1->height());
    int top = m_ui->ToolBar1->height();
    if (m_ui->Panel1->isVisibleTo(this)) {
        m_ui->Panel1->setGeometry(0, top, w, m_ui->Panel1->height());
        top += m_ui->Panel1->height();
    }
    m_ui->DBGrid1->setGeometry(0, top, w, height() - top);
}

} // namespace consumo
