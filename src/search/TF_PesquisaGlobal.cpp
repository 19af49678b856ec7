#include "search/TF_PesquisaGlobal.h"
#include "ui_TF_PesquisaGlobal.h"

#include "base/ExceptionBoundary.h"
#include "base/MessageBoxes.h"
#include "search/SearchDialogSupport.h"
#include "search/WaitCursor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QStyle>

namespace consumo {

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal>())
{
    m_ui->setupUi(this);
    m_ui->B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->DBGrid1->setModel(&m_search.model());
    SearchDialogSupport::setUpTitles(m_ui->DBGrid1);

    m_popupMenu1 = SearchDialogSupport::gridMenu(this, m_ui->Pesquisar1, m_ui->OK1, m_ui->Cancela1);
    m_popupMenu2 = SearchDialogSupport::searchMenu(this, m_ui->Pesquisar2);
    SearchDialogSupport::popupOn(m_ui->DBGrid1, m_popupMenu1);
    SearchDialogSupport::popupOn(m_ui->Panel1, m_popupMenu2);

    SearchDialogSupport::connectCommand(this, m_ui->B_OK, {m_ui->OK1}, [this] { B_OKClick(); });
    SearchDialogSupport::connectCommand(this, m_ui->B_Cancela, {m_ui->Cancela1}, [this] { B_CancelaClick(); });
    SearchDialogSupport::connectCommand(this, m_ui->B_Pesquisa, {m_ui->Pesquisar1, m_ui->Pesquisar2},
                                        [this] { B_PesquisaClick(); });
    connectGuarded(m_ui->DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connectGuarded(m_ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int section) { DBGrid1TitleClick(section); });
    connectGuarded(&m_search.model(), &QAbstractItemModel::modelReset, this,
                   [this] { SearchDialogSupport::selectFirstRow(m_ui->DBGrid1); });
    m_ui->DBGrid1->installEventFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(m_ui->Word_Search), static_cast<QWidget *>(m_ui->RadioButton1),
                       static_cast<QWidget *>(m_ui->RadioButton2), static_cast<QWidget *>(m_ui->RadioButton3)})
        w->installEventFilter(this);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QVariant TF_PesquisaGlobal::Open()
{
    const auto closer = qScopeGuard([this] { m_search.close(); });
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
        MessageBoxes::show(QMessageBox::Critical, this, windowTitle(), mensagemErroFiltro());
    });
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
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    if (watched == m_ui->DBGrid1) {
        if (SearchDialogSupport::confirmOrCancel(keyEvent, [this] { B_OKClick(); }, [this] { B_CancelaClick(); }))
            return true;
        if (key == Qt::Key_F3 && m_ui->Pesquisar1->isEnabled()) {
            ExceptionBoundary::run([this] { B_PesquisaClick(); });
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    // The search panel: Enter searches and moves to the grid; Esc and F3 do nothing.
    if (SearchDialogSupport::searchOnEnter(event, [this] { B_PesquisaClick(); }, m_ui->DBGrid1))
        return true;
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
    SearchDialogSupport::arrange(this, {m_ui->ToolBar1, m_ui->Panel1}, m_ui->DBGrid1);
}

} // namespace consumo
