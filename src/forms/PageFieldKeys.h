#pragma once

#include <QObject>

class QLineEdit;

namespace consumo {

// The preview's page field as the window hears it: entered() when the
// focus comes to it (not when it only comes back from another window or a
// pop-up), keyPressed() before the field takes a key, and the window's
// shortcuts winning over the field's own (Ctrl+Z is no undo there).
class PageFieldKeys : public QObject {
    Q_OBJECT
public:
    // Lives as long as the field.
    static PageFieldKeys *install(QLineEdit *field);

signals:
    void entered();
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PageFieldKeys(QLineEdit *field);

    QLineEdit *m_field;
    bool m_parked = false;   // focus left with the window or for a pop-up
};

} // namespace consumo
