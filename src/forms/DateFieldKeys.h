#pragma once

#include "forms/TypedDate.h"

#include <QObject>

class QDateEdit;

namespace consumo {

// A date field as one control: Tab and Shift+Tab leave it at once (instead of
// walking through its day, month and year), and digits typed anywhere in it
// make a whole new date, whatever the caret or the selection, shown as they
// come; the date is taken once its year is complete.
class DateFieldKeys : public QObject {
    Q_OBJECT
public:
    static void install(QDateEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DateFieldKeys(QDateEdit *edit);
    void show();

    QDateEdit *m_edit;
    TypedDate m_typed;
    bool m_impossible = false;   // the text shown is a whole date that does not exist
};

} // namespace consumo
