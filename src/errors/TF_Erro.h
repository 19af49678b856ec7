#pragma once

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace Ui {
class TF_Erro;
}

namespace consumo {

// The module's error dialog. One instance lives from load to LibExit;
// Translate is the exception handler DBSync installs. Each error overwrites
// the memo and the technical text.
class TF_Erro : public QDialog {
    Q_OBJECT

public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    // A failure of the online accounting posting lists its inconsistencies;
    // any other shows the server's user text for the message, modally, or
    // on standard error where no window can be shown.
    void Translate(const QString &message);

    void SpeedButton1Click(QObject *sender);
    void Copiarinformaestcnicas1Click(QObject *sender);

    const QString &sMensagemTecnica() const { return m_sMensagemTecnica; }
    QPlainTextEdit *memo() const;               // Memo1
    QToolButton *okButton() const;              // SpeedButton1
    QMenu *popupMenu() const;                   // PopupMenu1
    QAction *copiarAction() const;              // Copiarinformaestcnicas1
    QAction *fecharAction() const;              // Fechar1
    QLabel *titleLabel() const;                 // lblTitulo: the title the frameless window shows

private:
    std::unique_ptr<Ui::TF_Erro> m_ui;
    QString m_sMensagemTecnica;
};

} // namespace consumo
