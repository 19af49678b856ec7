#pragma once

#include <QDialog>
#include <memory>

class QFrame;

namespace Ui {
class TF_Global_Form5;
}

namespace consumo {

// Root of the single-record forms: the white toolbar strip across the top.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);
    ~TF_Global_Form5() override;

    QFrame *toolBar() const;   // ToolBar1

protected:
    // A single fixed border: the form keeps the size it has when first shown.
    void setSizeable(bool sizeable) { m_sizeable = sizeable; }
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TF_Global_Form5> m_ui;
    bool m_sizeable = false;
};

} // namespace consumo
