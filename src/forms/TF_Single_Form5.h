#pragma once

#include "forms/TF_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

namespace Ui {
class TF_Single_Form5;
}

namespace consumo {

// Single-record form: "&Sair" button and Esc, Enter moving between controls
// (a memo keeps Enter for its new line).
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *sairButton() const;   // B_Sair
    QAction *sairAction() const;       // Sair1
    QMenu *popupMenu() const;          // PopupMenu3

    void B_SairClick(QObject *sender);
    void FormCreate(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void Sair1Click(QObject *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::unique_ptr<Ui::TF_Single_Form5> m_ui;
};

} // namespace consumo
