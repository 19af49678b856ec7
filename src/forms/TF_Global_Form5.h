#pragma once

#include <QDialog>
#include <memory>

class QFrame;
class QWidget;

namespace Ui {
class TF_Global_Form5;
}

namespace consumo {

// Root of the single-record forms: the white toolbar strip across the top,
// laid out by the form's frame; a concrete form's controls keep their places
// below it unless the form hands the frame a body that fills the rest.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);
    ~TF_Global_Form5() override;

    QFrame *toolBar() const;   // ToolBar1

protected:
    // A single fixed border: the form keeps the size it has when first shown.
    void setSizeable(bool sizeable) { m_sizeable = sizeable; }
    // body fills the form below the tool strip, statusBar (if any) along the bottom.
    void setBody(QWidget *body, QWidget *statusBar = nullptr);
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TF_Global_Form5> m_ui;
    bool m_sizeable = false;
};

} // namespace consumo
