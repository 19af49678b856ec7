#include "forms/TF_Global_Form5.h"

#include "ui_TF_Global_Form5.h"

#include <QKeyEvent>

namespace consumo {

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TF_Global_Form5>())
{
    m_ui->setupUi(this);
}

TF_Global_Form5::~TF_Global_Form5() = default;

QFrame *TF_Global_Form5::toolBar() const { return m_ui->ToolBar1; }

void TF_Global_Form5::keyPressEvent(QKeyEvent *event)
{
    // These forms close through their "Sair" command only, never on a stray Esc.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Global_Form5::resizeEvent(QResizeEvent *event)
{
    // The strip is aligned to the top and spans the whole width.
    const int w = width();
    m_ui->Panel_ToolBar->resize(w, m_ui->Panel_ToolBar->height());
    m_ui->Panel_TopToolBar->resize(w, m_ui->Panel_TopToolBar->height());
    m_ui->ToolBar1->resize(w, m_ui->ToolBar1->height());
    m_ui->Bevel_Panel->resize(w, m_ui->Bevel_Panel->height());
    QDialog::resizeEvent(event);
}

} // namespace consumo
