/*
 * Builds a resizable dialog on top of TF_Global_Form5 by moving its own exit button into the
 * inherited tool bar. The menu action clicks that button, so both ways out end in B_SairClick. Key
 * presses are previewed in eventFilter, where Enter may move the focus on.
 */
#include "forms/TF_Single_Form5.h"

#include "ui_TF_Single_Form5.h"

#include "base/ExceptionBoundary.h"
#include "base/PopupFirst.h"
#include "forms/EnterNavigation.h"
#include "forms/KeyPreview.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>

namespace consumo {

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent), m_ui(std::make_unique<Ui::TF_Single_Form5>())
{
    // Set before setupUi, which names the form only if its object name is still empty.
    setObjectName(QStringLiteral("F_Single_Form5"));
    m_ui->setupUi(this);
    setSizeable(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // The description cannot name the inherited tool bar: the button joins it
    // here, leftmost, and the separator follows it.
    QFrame *bar = toolBar();
    m_ui->B_Sair->setParent(bar);
    m_ui->B_Sair->move(0, 0);
    // setParent hides a widget, so the button has to be shown again.
    m_ui->B_Sair->show();
    if (auto *separator = bar->findChild<QFrame *>(QStringLiteral("Panel_Separator_1")))
        separator->move(m_ui->B_Sair->geometry().right() + 1, 0);

    connectGuarded(m_ui->B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(m_ui->B_Sair); });
    connectGuarded(m_ui->Sair1, &QAction::triggered, this, [this] { Sair1Click(m_ui->Sair1); });
    KeyPreview::install(this);
    PopupFirst::install(this);
    // Runs last, so events delivered by its processEvents call find the handlers already
    // connected.
    ExceptionBoundary::run([this] { FormCreate(this); });
}

TF_Single_Form5::~TF_Single_Form5() = default;

QToolButton *TF_Single_Form5::sairButton() const { return m_ui->B_Sair; }
QAction *TF_Single_Form5::sairAction() const { return m_ui->Sair1; }
QMenu *TF_Single_Form5::popupMenu() const { return m_ui->PopupMenu3; }

void TF_Single_Form5::B_SairClick(QObject *sender)
{
    Q_UNUSED(sender);
    close();
}

void TF_Single_Form5::FormCreate(QObject *sender)
{
    Q_UNUSED(sender);
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormKeyPress(QObject *sender, QChar &key)
{
    if (EnterNavigation::formKeyPress(sender, key, EnterNavigation::Memo::TakesEnter))
        focusNextChild();
}

void TF_Single_Form5::Sair1Click(QObject *sender)
{
    Q_UNUSED(sender);
    // click() does nothing on a disabled button, so disabling B_Sair also stops this menu action.
    m_ui->B_Sair->click();
}

bool TF_Single_Form5::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: the form sees Enter before its focused control does.
    if (KeyPreview::filter(this, watched, event, [this](QObject *s, QChar &k) { FormKeyPress(s, k); }))
        return true;
    // Other key presses go straight on to the control; TF_Global_Form5's filter sees only the
    // remaining event types.
    return event->type() == QEvent::KeyPress ? false : TF_Global_Form5::eventFilter(watched, event);
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent *event)
{
    m_ui->PopupMenu3->popup(event->globalPos());
}

} // namespace consumo
