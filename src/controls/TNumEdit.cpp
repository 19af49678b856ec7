/*
 * Keeps the number as the text of the line edit and parses it again whenever it is asked for. A
 * typed character goes through NumberKeyFilter, which may rewrite the text and caret first, and
 * what is left to insert must also fit the width. Entering the box normalises the text and selects
 * it; leaving it checks exactness and range, then either emits exited() or takes the focus back.
 * Three flags carry focus history between events: a mouse entry, a parked focus and a focus being
 * reclaimed. Without the focus, painting uses a separately formatted face and leaves the text
 * alone.
 */
#include "controls/TNumEdit.h"

#include "controls/NumberKeyFilter.h"
#include "controls/NumberText.h"
#include "base/ExceptionBoundary.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace consumo {

namespace {
// Room QLineEdit keeps between its contents rectangle and the text.
constexpr int HorizontalMargin = 2;

// Neither reason means that the user has finished with the box, so entering and leaving rules are
// suspended for both.
bool leavesWindowOrOpensPopup(const QFocusEvent *event)
{
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

// The character code a key event types, which is what the key filter judges:
// Backspace, Enter and Esc as their control codes and Ctrl+letter as 1..26;
// none for keys that type nothing (arrows, Delete, function keys...).
char16_t typedCharacter(const QKeyEvent *event, bool *isCharacter)
{
    *isCharacter = true;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    if (key == Qt::Key_Backspace)
        return NumberKeyFilter::Backspace;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return 13;
    if (key == Qt::Key_Escape)
        return 27;
    // Ctrl+C gives 3, Ctrl+V 22 and Ctrl+X 24, the codes the filter lets through. Others, such as
    // Ctrl+Z with 26, are refused there.
    if (ctrl && !alt && key >= Qt::Key_A && key <= Qt::Key_Z)
        return char16_t(key - Qt::Key_A + 1);
    // Qt numbers its non-character keys from Key_Escape upwards, so those with a code of their own
    // have to be handled before this test. Ctrl and Alt together are let through because AltGr can
    // arrive as that pair.
    if (key >= Qt::Key_Escape || (alt && !ctrl) || event->text().isEmpty()) {
        *isCharacter = false;
        return NumberKeyFilter::NoKey;
    }
    return event->text().at(0).unicode();
}
} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QChar TNumEdit::decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    QLineEdit::setAlignment(alignment);
    if (hasFocus())
        selectAll();
}

void TNumEdit::setDecimals(int decimals)
{
    // Read before the text is rewritten. Fewer decimals round the number for good, since the text
    // is its only store: 1,239 cut to two decimals is 1,24 and stays so when the decimals go up
    // again.
    const double current = value();
    // The upper bound of 255 is also the most a quint8 holds.
    m_decimals = quint8(qBound(0, decimals, NumberText::MaxDecimals));
    setText(NumberText::fixed(current, m_decimals, decimalSeparator()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

double TNumEdit::value() const { return NumberText::toNumber(text(), decimalSeparator()); }

void TNumEdit::setValue(double value)
{
    setText(NumberText::fixed(value, m_decimals, decimalSeparator()));
    if (hasFocus())
        selectAll();
    update();
}

std::optional<qint64> TNumEdit::wholeValue() const { return NumberText::toWholeNumber(text(), decimalSeparator()); }

void TNumEdit::setWholeValue(qint64 value)
{
    // Built from the integer itself, not through a double, so codes beyond 2^53 keep every digit.
    // With two decimals, 42 becomes "42" plus the separator and "00".
    QString digits = QString::number(value);
    if (m_decimals > 0)
        digits += decimalSeparator() + QString(m_decimals, QLatin1Char('0'));
    setText(digits);
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::refusal() const
{
    const QChar separator = decimalSeparator();
    if (NumberText::holdsExactly(text(), m_decimals, separator))
        return {};
    // Without decimals, both a fraction and a number too large end up here. The fraction is tested
    // first, so a text with both is reported as a fraction.
    if (m_decimals == 0 && NumberText::hasFraction(text(), separator))
        return QStringLiteral("Este campo aceita só números inteiros.");
    if (m_decimals == 0)
        return QStringLiteral("O número passa de %1, o maior que este campo comporta.")
            .arg(NumberText::grouped(double(NumberText::LargestExact), 0, separator, QLocale().groupSeparator()));
    return QStringLiteral("O número tem mais de 15 algarismos significativos, o máximo que este campo comporta.");
}

bool TNumEdit::isInRange() const
{
    if (!refusal().isEmpty())
        return false;
    // Both limits at 0, the initial state, mean no range at all. Otherwise both ends are included.
    if (m_minValue == 0 && m_maxValue == 0)
        return true;
    const double v = value();
    return m_minValue <= v && v <= m_maxValue;
}

QString TNumEdit::faceText() const
{
    return NumberText::grouped(value(), m_decimals, decimalSeparator(),
                               m_showSeparator ? QLocale().groupSeparator() : QString());
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    // Qt does not support exceptions leaving an event handler, so the work runs inside the
    // boundary.
    ExceptionBoundary::run([&] { handleKey(event); });
}

void TNumEdit::handleKey(QKeyEvent *event)
{
    // Has to come before the filter, which would see Ctrl+A as code 1 and refuse it.
    if (event->matches(QKeySequence::SelectAll)) {
        event->accept();
        selectAll();
        return;
    }
    bool isCharacter = false;
    const char16_t typed = typedCharacter(event, &isCharacter);
    if (!isCharacter) {
        if (event->modifiers().testFlag(Qt::AltModifier)
            && !event->modifiers().testFlag(Qt::ControlModifier))
            event->ignore();   // menu accelerators type nothing here
        else
            QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();

    NumberKeyFilter::State state;
    state.text = text();
    state.cursor = cursorPosition();
    state.selectionStart = hasSelectedText() ? selectionStart() : cursorPosition();
    state.selectionLength = int(selectedText().size());
    const NumberKeyFilter::Result r = NumberKeyFilter::apply(state, typed, m_decimals, decimalSeparator());

    // The filter's edits go in before the key. With two decimals, typing 5 in "12,34" right after
    // the separator first leaves "12,3" and the caret at 3; the insert below then makes "12,53".
    // setText() moves the caret to the end, so the caret or selection is restored after it.
    if (r.changed) {
        setText(r.state.text);
        if (r.state.selectionLength > 0)
            setSelection(r.state.selectionStart, r.state.selectionLength);
        else
            setCursorPosition(r.state.cursor);
    }
    if (r.beep)
        QApplication::beep();
    if (r.key == NumberKeyFilter::NoKey)
        return;

    // QLineEdit carries these out itself from the original event, so they skip the width test
    // below.
    if (r.key == NumberKeyFilter::Backspace || r.key == NumberKeyFilter::Copy
        || r.key == NumberKeyFilter::Paste || r.key == NumberKeyFilter::Cut) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The box never scrolls: a character that would not fit is refused.
    const QString inserted(QChar(r.key));
    // Uses the filter's key rather than the event's text, because a typed point or comma may have
    // become the locale's separator.
    QString candidate = text();
    if (hasSelectedText())
        candidate.replace(selectionStart(), selectedText().size(), inserted);
    else
        candidate.insert(cursorPosition(), inserted);
    if (!fitsWidth(candidate)) {
        QApplication::beep();
        return;
    }
    insert(inserted);
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    ExceptionBoundary::run([&] {
        // Coming back from another window or a popup is no entering: the
        // caret stays where the user left it.
        const bool parked = m_focusParked;
        // Cleared on every entry, so a parked focus excuses only the next one, and only if it
        // returns for the same kind of reason.
        m_focusParked = false;
        if (parked && leavesWindowOrOpensPopup(event)) {
            QLineEdit::focusInEvent(event);
            return;
        }
        // Entering shows the plain number: thousands separators and stray
        // characters go, and the whole of it is ready to be replaced.
        if (!m_reclaimingFocus)
            setText(NumberText::fixed(value(), m_decimals, decimalSeparator()));
        QLineEdit::focusInEvent(event);
        selectAll();
        m_focusFromMouse = event->reason() == Qt::MouseFocusReason;
    });
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    ExceptionBoundary::run([&] { handleFocusOut(event); });
}

void TNumEdit::handleFocusOut(QFocusEvent *event)
{
    m_focusFromMouse = false;
    if (leavesWindowOrOpensPopup(event)) {
        m_focusParked = true;
        QLineEdit::focusOutEvent(event);
        return;
    }
    // A hidden or disabled box cannot take the focus back, so it is left without holding the user
    // to the check.
    if (isInRange() || !isVisible() || !isEnabled()) {
        update();
        QLineEdit::focusOutEvent(event);
        emit exited();
        return;
    }
    // The beep stands in when nobody listens; a connected slot is expected to tell the user
    // itself.
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
        emit outOfRange();
    else
        QApplication::beep();
    // A number the box cannot hold is said beside it, not only beeped.
    const QString why = refusal();
    if (!why.isEmpty())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
    selectAll();
    // Tells focusInEvent() to keep the refused text as it is. Rewriting it there would hide the
    // error: 1,7 in a box without decimals would turn into 2 and then pass.
    m_reclaimingFocus = true;
    setFocus(Qt::OtherFocusReason);
    m_reclaimingFocus = false;
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    ExceptionBoundary::run([&] {
        // A click gives the focus before the press arrives, and the press would drop the selection
        // made on entry. It is made again for that first click only; the next one places the
        // caret.
        const bool justFocused = m_focusFromMouse;
        m_focusFromMouse = false;
        QLineEdit::mousePressEvent(event);
        if (justFocused && event->button() == Qt::LeftButton)
            selectAll();
    });
}

QRect TNumEdit::textLineRect() const
{
    // Follows the style's contents rectangle and the inner margin of QLineEdit, so the painted
    // face lines up with the edited text and the width test measures the same space.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    return contents.adjusted(HorizontalMargin, 0, -HorizontalMargin, 0);
}

bool TNumEdit::fitsWidth(const QString &text) const
{
    // The caret needs room after the last character, at least one pixel even if the style reports
    // none.
    const int caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    return fontMetrics().horizontalAdvance(text) + qMax(1, caretWidth) <= textLineRect().width();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect line = textLineRect();
    painter.setClipRect(line.adjusted(-HorizontalMargin, 0, HorizontalMargin, 0));
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
    // Left and right swap in a right-to-left layout, as they do while editing.
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    painter.drawText(line, int(horizontal | Qt::AlignVCenter), faceText());
}

} // namespace consumo
