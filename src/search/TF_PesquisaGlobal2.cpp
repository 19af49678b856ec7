#include "search/TF_PesquisaGlobal2.h"
#include "ui_TF_PesquisaGlobal2.h"

#include "errors/ExceptionBoundary.h"
#include "search/WaitCursor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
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
    QFont titleFont = m_ui->DBGrid1->horizontalHeader()->font();
    titleFont.setBold(true);
    m_ui->DBGrid1->horizontalHeader()->setFont(titleFont);
    m_ui->DBGrid1->horizontalHeader()->setSectionsClickable(true);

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
    m_ui->Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(this, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { m_popupMenu1->popup(mapToGlobal(p)); });
    connectGuarded(m_ui->DBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { m_popupMenu1->popup(m_ui->DBGrid1->viewport()->mapToGlobal(p)); });
    connectGuarded(m_ui->Panel1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { m_popupMenu2->popup(m_ui->Panel1->mapToGlobal(p)); });

    connectGuarded(m_ui->B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connectGuarded(m_ui->B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connectGuarded(m_ui->B_Pesquisa, &QPushButton::clicked, this, [this] { B_PesquisaClick(); });
    connectGuarded(m_ui->Pesquisar1, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    connectGuarded(m_ui->OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connectGuarded(m_ui->Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    connectGuarded(m_ui->Localizar1, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    connectGuarded(m_ui->DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connectGuarded(m_ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int section) { DBGrid1TitleClick(section); });
    connectGuarded(&m_search.model(), &QAbstractItemModel::modelReset, this, [this] { afterOpen(); });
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
    struct Closer {
        SingleSearch &search;
        ~Closer() { search.close(); }
    } closer{m_search};

    m_search.open(SQL);
    const bool withPanel = Style == pgWordSearch;
    m_ui->Panel1->setVisible(withPanel);
    m_ui->B_Pesquisa->setVisible(withPanel);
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
                    caseOption());
}

void TF_PesquisaGlobal2::DBGrid1DblClick() { B_OKClick(); }

void TF_PesquisaGlobal2::DBGrid1TitleClick(int section)
{
    const QString column = m_search.model().headerData(section, Qt::Horizontal).toString();
    WaitCursor wait;
    m_search.sortBy(column);
}

void TF_PesquisaGlobal2::afterOpen()
{
    if (m_search.model().rowCount() > 0)
        m_ui->DBGrid1->setCurrentIndex(m_search.model().index(0, 0));
}

SearchCase TF_PesquisaGlobal2::caseOption() const
{
    if (m_ui->RadioMinuscula->isChecked())
        return SearchCase::Minusculas;
    if (m_ui->RadioIdentico->isChecked())
        return SearchCase::Identico;
    return SearchCase::Maiusculas;
}

void TF_PesquisaGlobal2::keyPressEvent(QKeyEvent *event)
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

bool TF_PesquisaGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && m_ui->Panel1->isAncestorOf(static_cast<QWidget *>(watched))) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ExceptionBoundary::run([this] { B_PesquisaClick(); });
            m_ui->DBGrid1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal2::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrange();
}

void TF_PesquisaGlobal2::arrange()
{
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
