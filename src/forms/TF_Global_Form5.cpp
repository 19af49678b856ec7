#include "forms/TF_Global_Form5.h"

#include "ui_TF_Global_Form5.h"

#include "base/ModuleLook.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace consumo {

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TF_Global_Form5>())
{
    ModuleLook::apply(this);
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

void TF_Global_Form5::setBody(QWidget *body, QWidget *statusBar)
{
    // The body takes the empty space the frame keeps below the tool strip.
    m_ui->frameLayout->removeItem(m_ui->bodySpace);
    delete m_ui->bodySpace;
    m_ui->bodySpace = nullptr;
    m_ui->frameLayout->addWidget(body, 1);
    if (statusBar)
        m_ui->frameLayout->addWidget(statusBar);
}

void TF_Global_Form5::showEvent(QShowEvent *event)
{
    // Fixed only now, so that a concrete form's own description sets the size.
    if (!m_sizeable && !event->spontaneous())
        setFixedSize(size());
    QDialog::showEvent(event);
}

} // namespace consumo
