#pragma once

#include "forms/ClickGuard.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QFrame;
class QMenu;
class QToolButton;

namespace Ui {
class TF_Print_Form;
}

namespace consumo {

// Base of the report filter forms: "&Visualiza", "&Imprime" and "&Sair" with
// their menu shortcuts, Enter moving between controls, and a guard so that a
// toolbar action never starts while the previous one still runs.
//
// A concrete form hands its preview and print handlers to the constructor;
// they are kept once, as the buttons' handlers, and always run behind the
// guard. The menu items Visualiza1, Imprime1 and Sair1 are left for the
// concrete form to connect; they are never guarded.
class TF_Print_Form : public QDialog {
    Q_OBJECT

public:
    using ClickHandler = std::function<void(QObject *sender)>;

    explicit TF_Print_Form(QWidget *parent = nullptr, ClickHandler visualiza = {},
                           ClickHandler imprime = {});
    ~TF_Print_Form() override;

    QToolButton *visualizaButton() const;   // B_Visualiza
    QToolButton *imprimeButton() const;     // B_Imprime
    QToolButton *sairButton() const;        // B_Sair
    QAction *visualizaAction() const;       // Visualiza1
    QAction *imprimeAction() const;         // Imprime1
    QAction *sairAction() const;            // Sair1
    QMenu *popupMenu() const;               // PopupMenu1
    QFrame *toolBar() const;                // ToolBar1

    bool isClickRunning() const { return m_botaoClicado.isBusy(); }

    void B_SairClick(QObject *sender);
    void B_VisualizaClick(QObject *sender);   // nothing: the concrete form brings its own
    void B_ImprimeClick(QObject *sender);     // nothing: the concrete form brings its own
    void FormCreate(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormShow(QObject *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void guardedVisualizaClick();
    void guardedImprimeClick();
    void guardedClick(QAbstractButton *button, const ClickHandler &saved);

    std::unique_ptr<Ui::TF_Print_Form> m_ui;
    ClickGuard m_botaoClicado;
    ClickHandler m_eventoVisualizaFilho;
    ClickHandler m_eventoImprimeFilho;
};

} // namespace consumo
