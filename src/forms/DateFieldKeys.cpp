#include "forms/DateFieldKeys.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace consumo {

namespace {

// The field neither reads nor corrects the text meanwhile: its validator
// would turn an impossible day ("31/02") into the month's last one. A whole
// valid date is given to the field as a date.
template <typename Change>
void unchecked(QLineEdit *line, Change change)
{
    const QSignalBlocker quiet(line);
    const QValidator *validator = line->validator();
    line->setValidator(nullptr);
    change();
    line->setValidator(validator);
}

} // namespace

DateFieldKeys::DateFieldKeys(QDateEdit *edit) : QObject(edit), m_edit(edit) {}

void DateFieldKeys::install(QDateEdit *edit)
{
    auto *keys = new DateFieldKeys(edit);
    edit->installEventFilter(keys);
    if (QLineEdit *line = edit->findChild<QLineEdit *>())
        line->installEventFilter(keys);
}

void DateFieldKeys::show()
{
    if (QLineEdit *line = m_edit->findChild<QLineEdit *>()) {
        unchecked(line, [&] {
            line->setText(m_typed.text());
            line->setCursorPosition(line->text().size());
        });
    }
}

bool DateFieldKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == m_edit && m_impossible) {
        // Leaving would put the last good date back in silently: the typed
        // text stays, visibly no date, and the run refuses it.
        m_typed = TypedDate();
        if (QLineEdit *line = m_edit->findChild<QLineEdit *>())
            unchecked(line, [&] { QApplication::sendEvent(line, event); });
        return true;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
        m_typed = TypedDate();   // the next digit starts a new date
        return false;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    // The key reaches the field and its text box: it is taken once.
    if (watched != QApplication::focusWidget())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::NoModifier) {
        m_typed = TypedDate();
        return false;
    }
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        // The window moves the focus as it does from any other control.
        m_typed = TypedDate();
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QApplication::sendEvent(m_edit->window(), &copy);
        return true;
    }
    m_impossible = false;
    if (key->key() == Qt::Key_Backspace && !m_typed.isEmpty()) {
        m_typed.erase();
        show();
        return true;
    }
    const QString text = key->text();
    if (text.size() == 1) {
        TypedDate next = m_typed.isEmpty() ? TypedDate() : m_typed;
        if (next.type(text.at(0))) {
            if (next.isEmpty())
                return true;   // a lone separator starts nothing
            m_typed = next;
            const QDate date = m_typed.isComplete() ? m_typed.date() : QDate();
            const bool fits = date.isValid() && date >= m_edit->minimumDate() && date <= m_edit->maximumDate();
            m_impossible = m_typed.isComplete() && !fits;
            show();
            if (m_typed.isComplete()) {
                m_typed = TypedDate();
                if (fits)
                    m_edit->setDate(date);
            }
            return true;
        }
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        m_typed = TypedDate();
    return false;
}

} // namespace consumo
