/*
 * Runs a filter dialog's toolbar. The constructor stores a preview and a print handler, and
 * FormCreate connects the two buttons to them through guardedClick, which takes the focus off the
 * current field and then calls the handler under one shared ClickGuard. The exit button bypasses
 * that guard and closes the window. Enter arrives through eventFilter and may move the focus,
 * while each non-spontaneous show fixes the size and enables the two buttons according to
 * PermissaoFormulario.
 */
#include "forms/TF_Print_Form.h"

#include "ui_TF_Print_Form.h"

#include "data/ServerRoutines.h"
#include "base/ExceptionBoundary.h"
#include "base/ModuleLook.h"
#include "base/PopupFirst.h"
#include "forms/EnterNavigation.h"
#include "forms/KeyPreview.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShowEvent>

namespace consumo {

TF_Print_Form::TF_Print_Form(QWidget *parent, ClickHandler visualiza, ClickHandler imprime)
    : QDialog(parent), m_ui(std::make_unique<Ui::TF_Print_Form>())
{
    ModuleLook::apply(this);
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // An empty handler falls back to this class's own B_VisualizaClick. That method is not
    // virtual, so a derived form's method of the same name is not picked up and has to be passed
    // in.
    m_eventoVisualizaFilho = visualiza ? std::move(visualiza)
                                       : ClickHandler([this](QObject *s) { B_VisualizaClick(s); });
    m_eventoImprimeFilho = imprime ? std::move(imprime)
                                   : ClickHandler([this](QObject *s) { B_ImprimeClick(s); });
    connectGuarded(m_ui->B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(m_ui->B_Sair); });
    KeyPreview::install(this);
    PopupFirst::install(this);
    ExceptionBoundary::run([this] { FormCreate(this); });
}

// Defaulted here because the unique_ptr needs the complete Ui type, which the header only
// forward-declares.
TF_Print_Form::~TF_Print_Form() = default;

QToolButton *TF_Print_Form::visualizaButton() const { return m_ui->B_Visualiza; }
QToolButton *TF_Print_Form::imprimeButton() const { return m_ui->B_Imprime; }
QToolButton *TF_Print_Form::sairButton() const { return m_ui->B_Sair; }
QAction *TF_Print_Form::visualizaAction() const { return m_ui->Visualiza1; }
QAction *TF_Print_Form::imprimeAction() const { return m_ui->Imprime1; }
QAction *TF_Print_Form::sairAction() const { return m_ui->Sair1; }
QMenu *TF_Print_Form::popupMenu() const { return m_ui->PopupMenu1; }
QFrame *TF_Print_Form::toolBar() const { return m_ui->ToolBar1; }

void TF_Print_Form::B_SairClick(QObject *sender)
{
    Q_UNUSED(sender);
    close();
}

void TF_Print_Form::B_VisualizaClick(QObject *sender) { Q_UNUSED(sender); }

void TF_Print_Form::B_ImprimeClick(QObject *sender) { Q_UNUSED(sender); }

void TF_Print_Form::FormCreate(QObject *sender)
{
    Q_UNUSED(sender);
    // Pending events are delivered before the connections below, so a click handled here reaches
    // neither handler.
    QCoreApplication::processEvents();
    connectGuarded(m_ui->B_Visualiza, &QToolButton::clicked, this, [this] { guardedVisualizaClick(); });
    connectGuarded(m_ui->B_Imprime, &QToolButton::clicked, this, [this] { guardedImprimeClick(); });
}

void TF_Print_Form::guardedVisualizaClick() { guardedClick(m_ui->B_Visualiza, m_eventoVisualizaFilho); }

void TF_Print_Form::guardedImprimeClick() { guardedClick(m_ui->B_Imprime, m_eventoImprimeFilho); }

void TF_Print_Form::guardedClick(QAbstractButton *button, const ClickHandler &saved)
{
    // Taking the focus away first lets the focused field run its exit check
    // (a code field's lookup) before the action reads it.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // The focus was cleared outside the guard, so that happens even when a click arrives while an
    // earlier action still runs.
    m_botaoClicado.run([&] {
        if (saved)
            saved(button);
    });
}

void TF_Print_Form::FormKeyPress(QObject *sender, QChar &key)
{
    // In a filter form even a memo hands Enter on to the next field.
    if (EnterNavigation::formKeyPress(sender, key, EnterNavigation::Memo::MovesFocus))
        focusNextChild();
}

void TF_Print_Form::FormShow(QObject *sender)
{
    Q_UNUSED(sender);
    // Both buttons depend on the same "print" permission, looked up by object name, so a concrete
    // form needs its name set before it is shown.
    m_ui->B_Imprime->setEnabled(PermissaoFormulario(QStringLiteral("print"), objectName()));
    m_ui->B_Visualiza->setEnabled(PermissaoFormulario(QStringLiteral("print"), objectName()));
}

bool TF_Print_Form::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: the form sees Enter before its focused control does.
    if (KeyPreview::filter(this, watched, event, [this](QObject *s, QChar &k) { FormKeyPress(s, k); }))
        return true;
    // An unconsumed key press returns false and goes on to the watched control, without passing
    // through the base filter.
    return event->type() == QEvent::KeyPress ? false : QDialog::eventFilter(watched, event);
}

void TF_Print_Form::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, such as restoring a minimized window; they
    // must not repeat the permission lookup.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // A single fixed border, at the size the concrete form's description gave.
    setFixedSize(size());
    QDialog::showEvent(event);
    ExceptionBoundary::run([this] { FormShow(this); });
}

void TF_Print_Form::keyPressEvent(QKeyEvent *event)
{
    // Esc closes only where the concrete form binds Sair1 to B_SairClick.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer a plain Esc with reject(), so the key must not reach it.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Print_Form::contextMenuEvent(QContextMenuEvent *event)
{
    m_ui->PopupMenu1->popup(event->globalPos());
}

} // namespace consumo
