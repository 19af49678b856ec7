#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QComboBox;
class QDialog;
class QLineEdit;
class QPrintDialog;
class QPrinter;
class QRadioButton;

namespace consumo {

// Every piece of Qt's print dialog and of its CUPS print engine that printing
// here relies on although Qt does not publish it: the object names of the
// dialog's widgets, its private check of the fields, the class of its page
// setup and the engine's key of the queue options. They are looked up here
// and nowhere else. A piece this Qt lacks is recorded by its name, so that
// the user is told which choices could not apply and the printing suite fails.
class QtPrintDialogParts : public QObject {
public:
    // The pieces, by the names Qt gives them, in the order they are told.
    static const QStringList &expected();

    // Looks up the dialog's own pieces and watches for its page setup. A
    // child of the dialog.
    explicit QtPrintDialogParts(QPrintDialog &dialog);

    QComboBox *queues() const { return m_queues; }
    QLineEdit *fileName() const { return m_fileName; }
    // Runs check ahead of Qt's own check of the fields when Print is pressed
    // (Qt's opens the chosen file name); Qt's runs only when check is true.
    // False when Qt's check could not be put behind it.
    bool checkFirst(std::function<bool()> check);
    // Called with each page setup the dialog opens, with its paper box and
    // its portrait button (null when missing).
    using PageSetup = std::function<void(QDialog &setup, QComboBox *sizes, QRadioButton *portrait)>;
    void whenPageSetup(PageSetup pageSetup) { m_pageSetup = std::move(pageSetup); }
    // What the dialog chose for the printer's CUPS queue (name, value,
    // name...), as Qt's CUPS print engine keeps it; empty for a file.
    QStringList queueOptions(QPrinter &printer);
    // The same for a printer set up without this dialog.
    static QStringList queueOptionsOf(QPrinter &printer);

    // The pieces looked up so far, found or not.
    QStringList found() const;
    QStringList missing() const;
    // What the user is told when a piece is missing; empty when none is.
    QString missingMessage() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void record(const QString &piece, bool found);

    QPrintDialog &m_dialog;
    QPointer<QComboBox> m_queues;
    QPointer<QLineEdit> m_fileName;
    PageSetup m_pageSetup;
    bool m_setupSeen = false;
    QHash<QString, bool> m_seen;
};

} // namespace consumo
