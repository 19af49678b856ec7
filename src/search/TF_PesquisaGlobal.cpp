#include "search/TF_PesquisaGlobal.h"
#include "ui_TF_PesquisaGlobal.h"

#include "errors/ExceptionBoundary.h"
#include "search/WaitCursor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>

namespace consumo {

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal>())
{
    m_ui->setupUi(this);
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
    m_popupMenu2->addAction(m_ui->Pesquisar2);

    m_ui->DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ui->Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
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
    connectGuarded(m_ui->Pesquisar2, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    connectGuarded(m_ui->DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connectGuarded(m_ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int section) { DBGrid1TitleClick(section); });
    connectGuarded(&m_search.model(), &QAbstractItemModel::modelReset, this, [this] { afterOpen(); });
    m_ui->DBGrid1->installEventFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(m_ui->Word_Search), static_cast<QWidget *>(m_ui->RadioButton1),
                       static_cast<QWidget *>(m_ui->RadioButton2), static_cast<QWidget *>(m_ui->RadioButton3)})
        w->installEventFilter(this);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QVariant TF_PesquisaGlobal::Open()
{
    struct Closer {
        PatternSearch &search;
        ~Closer() { search.close(); }
    } closer{m_search};
    m_ui->Panel1->setVisible(WordSearch);
    arrange();
    if (exec() != QDialog::Accepted)
        return QVariant();
    return m_search.confirm(ResultField, m_ui->DBGrid1->currentIndex().row());
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ExceptionBoundary::run([this] { FormShow(); });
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
    arrange();
    m_search.close();
    m_search.reopen();
}

void TF_PesquisaGlobal::B_OKClick() { accept(); }

void TF_PesquisaGlobal::B_CancelaClick() { reject(); }

void TF_PesquisaGlobal::B_PesquisaClick()
{
    WaitCursor wait;
    m_search.bindWordSearch(m_ui->Word_Search->text(), mode());
    m_search.close();
    m_search.reopen();
}

void TF_PesquisaGlobal::DBGrid1DblClick() { B_OKClick(); }

void TF_PesquisaGlobal::DBGrid1TitleClick(int section)
{
    const QString column = m_search.model().headerData(section, Qt::Horizontal).toString();
    WaitCursor wait;
    m_search.sortBy(column, [this] {
        QMessageBox::critical(this, windowTitle(), mensagemErroFiltro(), QMessageBox::Ok);
    });
}

void TF_PesquisaGlobal::afterOpen()
{
    if (m_search.model().rowCount() > 0)
        m_ui->DBGrid1->setCurrentIndex(m_search.model().index(0, 0));
}

PatternSearch::Mode TF_PesquisaGlobal::mode() const
{
    if (m_ui->RadioButton2->isChecked())
        return PatternSearch::Mode::IniciadoPor;
    if (m_ui->RadioButton3->isChecked())
        return PatternSearch::Mode::FinalizadoPor;
    return PatternSearch::Mode::Conteudo;
}

bool TF_PesquisaGlobal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_ui->DBGrid1) {
        if (enter)
            ExceptionBoundary::run([this] { B_OKClick(); });
        else if (key == Qt::Key_Escape)
            ExceptionBoundary::run([this] { B_CancelaClick(); });
        else if (key == Qt::Key_F3 && m_ui->Pesquisar1->isEnabled())
            ExceptionBoundary::run([this] { B_PesquisaClick(); });
        else
            return QDialog::eventFilter(watched, event);
        return true;
    }
    // The search panel: Enter searches and moves to the grid; Esc and F3 do nothing.
    if (enter) {
        ExceptionBoundary::run([this] { B_PesquisaClick(); });
        m_ui->DBGrid1->setFocus();
        return true;
    }
    if (key == Qt::Key_Escape || key == Qt::Key_F3)
        return true;
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrange();
}

void TF_PesquisaGlobal::arrange()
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
