// The numeric edit box driven as a user drives it: keys, clicks and focus.
#include "controls/TNumEdit.h"
#include "base/ExceptionBoundary.h"
#include "base/ModuleError.h"

#include <QApplication>
#include <QClipboard>
#include <QToolTip>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using consumo::TNumEdit;

namespace {

// Restores the default locale when a test that changes it ends.
class LocaleScope {
public:
    // The old default is copied in the initializer list, before the body replaces it; copying it
    // afterwards would save the new locale.
    explicit LocaleScope(const QLocale &locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    // Runs also when a failed QCOMPARE returns early, so the next test starts with the old
    // default.
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// A window with the box and a plain edit after it in tab order.
struct Window {
    QWidget window;
    TNumEdit *edit;
    QLineEdit *next;

    // Creating edit before next sets the tab order that tests rely on when they leave the box with
    // Tab. The fixed width bounds how much can be typed before the box refuses more.
    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        edit->setObjectName("NumEdit1");
        edit->setFixedWidth(120);
        next = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        window.show();
        window.activateWindow();
    }
    // To be checked first in a test: until the window is exposed, focus and key events may not
    // reach the box.
    bool ready() { return QTest::qWaitForWindowExposed(&window); }
    void focusNext()
    {
        next->setFocus(Qt::OtherFocusReason);
    }
};

// Types a sequence: plain characters as keys; {bs}, {home}, {end}, {left},
// {right}, {enter}, {copy} and {all} (Home then Shift+End) as named keys.
void type(QWidget *w, const QString &keys)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] == u'{') {
            const qsizetype close = keys.indexOf(u'}', i);
            const QString name = keys.mid(i + 1, close - i - 1);
            // Continue at the closing brace, and the loop's increment steps past it. For {bs}1, i
            // goes from 0 to 3 and then to 4, where 1 is typed as a plain key.
            i = close;
            if (name == "bs")
                QTest::keyClick(w, Qt::Key_Backspace);
            else if (name == "home")
                QTest::keyClick(w, Qt::Key_Home);
            else if (name == "end")
                QTest::keyClick(w, Qt::Key_End);
            else if (name == "left")
                QTest::keyClick(w, Qt::Key_Left);
            else if (name == "right")
                QTest::keyClick(w, Qt::Key_Right);
            else if (name == "enter")
                QTest::keyClick(w, Qt::Key_Return);
            else if (name == "copy")
                QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
            else if (name == "all") {
                // Home drops an earlier selection and Shift+End selects up to the end, so the next
                // character typed replaces everything.
                QTest::keyClick(w, Qt::Key_Home);
                QTest::keyClick(w, Qt::Key_End, Qt::ShiftModifier);
            } else
                qFatal("unknown key name %s", qPrintable(name));
        } else {
            QTest::keyClick(w, keys[i].toLatin1());
        }
    }
}

} // namespace

// Drives TNumEdit through simulated keys, mouse presses, pastes and focus changes, and checks the
// text, caret, value and signals that result. Tests that depend on focus show a fresh window and
// wait until it is exposed; others use a bare box. Entering the box rewrites its text with fixed
// decimals and selects it, typing is filtered key by key, and leaving runs the checks that either
// let the focus go and emit exited, or keep it and emit outOfRange. The tests share the default
// locale, which decides the separators.
class TestTNumEdit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void typing_data();
    void typing();
    void typingFollowsLocale_data();
    void typingFollowsLocale();
    void refusesTextWiderThanTheBox();

    void face_data();
    void face();
    void paintsFaceWithoutFocus();

    void firstFocusOfTheWindowSelects();
    void focusInRewritesAndSelects();
    void mousePressSelectsAllOnlyWhenEntering();
    void decimalsRewrite_data();
    void decimalsRewrite();
    void setValueWritesFixed();
    void alignment();

    void rangeCheck_data();
    void rangeCheck();
    void outOfRangeWithoutHandlerKeepsFocus();
    void numbersTheBoxCannotHold_data();
    void numbersTheBoxCannotHold();
    void switchingWindowsIsNoExit();
    void failingHandlerStopsAtTheBoundary_data();
    void failingHandlerStopsAtTheBoundary();

private:
    // Plain private functions and not slots, because QTest would run a private slot as a test of
    // its own.
    void typingRows();
    void checkTyping();
};

void TestTNumEdit::initTestCase()
{
    // Makes the comma the decimal separator and the point the group separator, whatever the
    // machine is set to. QTest calls this once before the first test; a test that needs another
    // locale wraps itself in a LocaleScope.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Columns shared by typing_data() and typingFollowsLocale_data(). Call it before the first
// newRow(), since QTest needs the columns defined before any row.
void TestTNumEdit::typingRows()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("start");    // text set while focused
    QTest::addColumn<int>("cursor");       // caret before typing
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<double>("value");
}

void TestTNumEdit::checkTyping()
{
    QFETCH(int, decimals);
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(double, value);

    Window w;
    QVERIFY(w.ready());
    // The order matters: setDecimals() rewrites the text, and taking the focus rewrites and
    // selects it, so both come before the raw start text is set. setText() does not pass through
    // the key filter, so a row can start from text that could not be typed.
    w.edit->setDecimals(decimals);
    w.edit->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), w.edit);
    w.edit->setText(start);
    w.edit->setCursorPosition(cursor);

    type(w.edit, keys);
    QCOMPARE(w.edit->text(), text);
    QCOMPARE(w.edit->cursorPosition(), caret);
    QCOMPARE(w.edit->value(), value);
}

void TestTNumEdit::typing_data()
{
    typingRows();
    QTest::newRow("digits") << 2 << "" << 0 << "125" << "125" << 3 << 125.0;
    QTest::newRow("decimals") << 2 << "" << 0 << "9,75" << "9,75" << 4 << 9.75;
    QTest::newRow("full stop types a comma") << 2 << "" << 0 << "1.5" << "1,5" << 3 << 1.5;
    QTest::newRow("no separator without decimals") << 0 << "" << 0 << "1,.5" << "15" << 2 << 15.0;
    QTest::newRow("letters and space refused") << 2 << "12" << 2 << "a b" << "12" << 2 << 12.0;
    QTest::newRow("enter refused") << 2 << "12" << 2 << "{enter}" << "12" << 2 << 12.0;
    QTest::newRow("lone minus") << 2 << "" << 0 << "-" << "-" << 1 << 0.0;
    QTest::newRow("minus then digit") << 2 << "" << 0 << "-5" << "-5" << 2 << -5.0;
    QTest::newRow("minus again at end") << 2 << "" << 0 << "-5-" << "5" << 1 << 5.0;
    QTest::newRow("minus in the middle") << 2 << "123" << 1 << "-" << "-123" << 2 << -123.0;
    QTest::newRow("minus on zero") << 2 << "0" << 1 << "-" << "0" << 1 << 0.0;
    QTest::newRow("digit before minus refused") << 2 << "-5" << 0 << "3" << "-5" << 0 << -5.0;
    QTest::newRow("minus with caret at start") << 2 << "-5" << 0 << "-" << "5" << 0 << 5.0;
    QTest::newRow("minus replaces selection") << 2 << "5" << 0 << "{all}-" << "-" << 1 << 0.0;
    QTest::newRow("separator jumps behind comma") << 2 << "1,23" << 0 << "," << "1,23" << 2 << 1.23;
    QTest::newRow("overwrite a decimal") << 2 << "1,23" << 3 << "9" << "1,29" << 4 << 1.29;
    QTest::newRow("decimals full at end") << 2 << "1,23" << 4 << "9" << "1,23" << 4 << 1.23;
    QTest::newRow("backspace among decimals") << 2 << "1,23" << 3 << "{bs}" << "1,3" << 2 << 1.3;
    // The comma typed at 1 first cuts 2345 to the two digits that may follow it, then goes in:
    // 1,23 with the caret at 2.
    QTest::newRow("separator cuts to decimals") << 2 << "12345" << 1 << "," << "1,23" << 2 << 1.23;
    // With the decimals full, a digit overwrites the one after the caret: 4 takes the place of 2,
    // then 5 that of 3.
    QTest::newRow("typing over decimals") << 2 << "1,23" << 2 << "45" << "1,45" << 4 << 1.45;
    QTest::newRow("integer part grows") << 2 << "1,23" << 1 << "7" << "17,23" << 2 << 17.23;
    QTest::newRow("copy keeps the decimals") << 2 << "1,23" << 3 << "{copy}" << "1,23" << 3 << 1.23;
    // Right moves the caret from 1 to 2, and Backspace then removes the comma itself. The filter
    // lets this through, so the digits join up and the value goes from 1.23 to 123.
    QTest::newRow("delete key is not filtered") << 2 << "1,23" << 1 << "{right}{bs}" << "123" << 1 << 123.0;
    QTest::newRow("three decimals") << 3 << "" << 0 << "0,1234" << "0,123" << 5 << 0.123;
}

void TestTNumEdit::typing() { checkTyping(); }

void TestTNumEdit::typingFollowsLocale_data()
{
    typingRows();
    QTest::newRow("point is the separator") << 2 << "" << 0 << "1.5" << "1.5" << 3 << 1.5;
    QTest::newRow("comma types a point") << 2 << "" << 0 << "1,5" << "1.5" << 3 << 1.5;
    QTest::newRow("separator jumps") << 2 << "1.23" << 0 << "." << "1.23" << 2 << 1.23;
    QTest::newRow("overwrite a decimal") << 2 << "1.23" << 3 << "9" << "1.29" << 4 << 1.29;
    // In en_US the comma is not the decimal separator, so it neither limits the digits behind it
    // nor counts in the value, which becomes 12345.
    QTest::newRow("comma in the text is skipped") << 0 << "1,234" << 5 << "5" << "1,2345" << 6 << 12345.0;
}

void TestTNumEdit::typingFollowsLocale()
{
    LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    checkTyping();
}

void TestTNumEdit::refusesTextWiderThanTheBox()
{
    Window w;
    QVERIFY(w.ready());
    w.edit->setDecimals(0);
    w.edit->setFocus(Qt::OtherFocusReason);
    // Taking the focus leaves the content selected, so the first 8 replaces it and the text is
    // made of eights alone, as the last comparison needs.
    type(w.edit, QString(200, u'8'));
    const int typed = int(w.edit->text().size());
    // How many digits fit depends on the font, so only bounds are checked. A plain QLineEdit would
    // scroll and take all 200.
    QVERIFY(typed > 3);
    QVERIFY2(typed < 200, "the box scrolled instead of refusing");
    QVERIFY(w.edit->fontMetrics().horizontalAdvance(w.edit->text()) < w.edit->width());
    QCOMPARE(w.edit->cursorPosition(), typed);
    // Shorter text makes room again.
    type(w.edit, "{bs}1");
    QCOMPARE(w.edit->text(), QString(typed - 1, u'8') + "1");
}

void TestTNumEdit::face_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("showSeparator");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("face");

    QTest::newRow("empty box") << "" << 0 << true << false << "0";
    QTest::newRow("separators") << "1234567" << 0 << true << false << "1.234.567";
    QTest::newRow("without separators") << "1234567" << 0 << false << false << "1234567";
    QTest::newRow("decimals") << "-1234,5" << 2 << true << false << "-1.234,50";
    QTest::newRow("stray characters") << "12a3" << 1 << true << false << "123,0";
    QTest::newRow("en_US") << "1234567.5" << 2 << true << true << "1,234,567.50";
}

void TestTNumEdit::face()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(bool, showSeparator);
    QFETCH(bool, english);
    QFETCH(QString, face);

    // QLocale() copies the current default, so the Brazilian rows keep what initTestCase() set.
    LocaleScope scope(english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale());
    TNumEdit edit;
    // Comes before setText() because it rewrites what is in the box, and the raw text of the row
    // has to survive for the last comparison.
    edit.setDecimals(decimals);
    edit.setShowSeparator(showSeparator);
    edit.setText(text);
    QCOMPARE(edit.faceText(), face);
    QCOMPARE(edit.text(), text);   // the face never rewrites the text
}

void TestTNumEdit::paintsFaceWithoutFocus()
{
    Window w;
    QVERIFY(w.ready());
    w.edit->setDecimals(0);
    w.edit->setText("1234567");
    w.focusNext();
    QVERIFY(!w.edit->hasFocus());
    // A difference between images proves only that the painting changed; the wording of the face
    // is checked in face().
    const QImage grouped = w.edit->grab().toImage();
    w.edit->setShowSeparator(false);
    const QImage plain = w.edit->grab().toImage();
    QVERIFY2(grouped != plain, "the face does not follow ShowSeparator");
    w.edit->setEnabled(false);
    const QImage disabled = w.edit->grab().toImage();
    QVERIFY2(disabled != plain, "a disabled face looks enabled");
}

void TestTNumEdit::firstFocusOfTheWindowSelects()
{
    QWidget window;
    auto *edit = new TNumEdit(&window);
    edit->setDecimals(1);
    // With the comma as decimal separator the point only groups, so entering the box must read
    // 1234 and write 1234,0.
    edit->setText("1.234");
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The focus comes from activating the window and not from a setFocus() call. Activation may
    // take a few turns of the event loop, so the check polls.
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->text(), QString("1234,0"));
    QCOMPARE(edit->selectedText(), QString("1234,0"));
}

void TestTNumEdit::focusInRewritesAndSelects()
{
    Window w;
    QVERIFY(w.ready());
    w.edit->setDecimals(0);
    w.edit->setText("1.234.567");
    w.focusNext();
    QSignalSpy exited(w.edit, &TNumEdit::exited);
    QTest::keyClick(w.next, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.edit);
    QCOMPARE(w.edit->text(), QString("1234567"));
    QCOMPARE(w.edit->selectedText(), QString("1234567"));
    // Leaving keeps the text as typed.
    type(w.edit, "{end}{bs}{bs}");
    QTest::keyClick(w.edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.next);
    // End dropped the selection, so the two Backspaces took only 7 and 6. Grouping belongs to the
    // painted face, so leaving does not put points into the text.
    QCOMPARE(w.edit->text(), QString("12345"));
    QCOMPARE(exited.count(), 1);
}

void TestTNumEdit::mousePressSelectsAllOnlyWhenEntering()
{
    Window w;
    QVERIFY(w.ready());
    w.edit->setDecimals(2);
    w.edit->setText("15,25");
    w.focusNext();
    // Close to the right edge, where right-aligned text ends. A plain edit would put the caret
    // there; the press that brings the focus has to select everything instead.
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(w.edit->width() - 8, w.edit->height() / 2));
    QCOMPARE(QApplication::focusWidget(), w.edit);
    QCOMPARE(w.edit->selectedText(), QString("15,25"));
    // A second press in the focused box places the caret, as a plain edit does.
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(w.edit->width() - 8, w.edit->height() / 2));
    QVERIFY(!w.edit->hasSelectedText());
}

void TestTNumEdit::decimalsRewrite_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("fill with zeros") << "1,5" << 3 << "1,500";
    QTest::newRow("round") << "2,5" << 0 << "3";
    // Read as 1234.567 and rounded to two decimals. Two is also what a new box starts with, as
    // setValueWritesFixed() shows, so the rewrite has to happen even when the count does not
    // change.
    QTest::newRow("stray characters go") << "1.234,567" << 2 << "1234,57";
    QTest::newRow("empty box") << "" << 2 << "0,00";
}

void TestTNumEdit::decimalsRewrite()
{
    QFETCH(QString, start);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    Window w;
    QVERIFY(w.ready());
    w.edit->setFocus(Qt::OtherFocusReason);
    w.edit->setText(start);
    w.edit->setDecimals(decimals);
    QCOMPARE(w.edit->decimals(), decimals);
    QCOMPARE(w.edit->text(), text);
    QCOMPARE(w.edit->selectedText(), text);
}

void TestTNumEdit::setValueWritesFixed()
{
    TNumEdit edit;
    QCOMPARE(edit.text(), QString());
    QCOMPARE(edit.value(), 0.0);
    // No setDecimals() call comes first, so the result also pins the default of two decimals.
    edit.setValue(-1234.5);
    QCOMPARE(edit.text(), QString("-1234,50"));
    QCOMPARE(edit.property("value").toDouble(), -1234.5);
    // For an undeclared name setProperty() would only add a dynamic property, so the changed text
    // proves that decimals is a real one. The tie -1234.5 rounds away from zero to -1235.
    edit.setProperty("decimals", 0);
    QCOMPARE(edit.text(), QString("-1235"));
}

void TestTNumEdit::alignment()
{
    Window w;
    QVERIFY(w.ready());
    QCOMPARE(w.edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    w.edit->setFocus(Qt::OtherFocusReason);
    w.edit->setText("42");
    // Clears any selection, so the one found at the end must come from the change of alignment.
    w.edit->setCursorPosition(1);
    w.edit->setProperty("alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignHCenter | Qt::AlignVCenter)));
    QCOMPARE(w.edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(w.edit->selectedText(), QString("42"));
}

void TestTNumEdit::rangeCheck_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("below") << 1.0 << 10.0 << "0" << false;
    QTest::newRow("above") << 1.0 << 10.0 << "11" << false;
    QTest::newRow("inside") << 1.0 << 10.0 << "5" << true;
    QTest::newRow("limits included") << 1.0 << 10.0 << "10" << true;
    // Both limits at 0 mean no range at all, so even -999 passes. As the rows below show, once one
    // limit differs from 0, a 0 on the other side is a real limit.
    QTest::newRow("no range") << 0.0 << 0.0 << "-999" << true;
    QTest::newRow("zero as upper limit") << -5.0 << 0.0 << "-3" << true;
    QTest::newRow("above zero upper limit") << -5.0 << 0.0 << "1" << false;
    QTest::newRow("below negative lower limit") << -5.0 << 0.0 << "-6" << false;
    QTest::newRow("zero as lower limit") << 0.0 << 10.0 << "-1" << false;
}

void TestTNumEdit::rangeCheck()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, text);
    QFETCH(bool, valid);

    Window w;
    QVERIFY(w.ready());
    w.edit->setDecimals(0);
    w.edit->setMinValue(minValue);
    w.edit->setMaxValue(maxValue);
    QSignalSpy outOfRange(w.edit, &TNumEdit::outOfRange);
    QSignalSpy exited(w.edit, &TNumEdit::exited);
    w.edit->setFocus(Qt::OtherFocusReason);
    type(w.edit, "{all}" + text);
    QTest::keyClick(w.edit, Qt::Key_Tab);

    QCOMPARE(QApplication::focusWidget(), valid ? static_cast<QWidget *>(w.next) : w.edit);
    QCOMPARE(outOfRange.count(), valid ? 0 : 1);
    QCOMPARE(exited.count(), valid ? 1 : 0);
    QCOMPARE(w.edit->text(), text);
    if (!valid) {
        QCOMPARE(w.edit->selectedText(), text);
        // Typing a valid value lets the focus go.
        type(w.edit, "{all}" + QString::number(minValue));
        // The number just typed is the lower limit itself, so this also checks that the limit lies
        // inside the range.
        QTest::keyClick(w.edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.next);
        QCOMPARE(exited.count(), 1);
    }
}

void TestTNumEdit::outOfRangeWithoutHandlerKeepsFocus()
{
    Window w;
    QVERIFY(w.ready());
    w.edit->setMinValue(1);
    w.edit->setMaxValue(10);
    // Only exited is watched. A spy on outOfRange would itself be a receiver, and the point is
    // that the focus stays with nothing connected to that signal.
    QSignalSpy exited(w.edit, &TNumEdit::exited);
    // The box was given no text, which counts as 0 and lies below the minimum of 1.
    w.edit->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(w.next, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w.edit);
    QCOMPARE(exited.count(), 0);
}

void TestTNumEdit::numbersTheBoxCannotHold_data()
{
    // Typing stops at the box's width; pasting does not. What the box holds
    // is what its value (a double) holds exactly: whole numbers up to 2^53
    // either way without decimals, 15 significant digits with decimals.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("refusal");   // empty: the box is left, with this value
    QTest::addColumn<qint64>("whole");      // the code it carries, when left

    const QString tooWide = QStringLiteral("O número passa de 9.007.199.254.740.992, o maior que este campo comporta.");
    const QString wholeOnly = QStringLiteral("Este campo aceita só números inteiros.");
    QTest::newRow("widest code") << 0 << "9007199254740992" << "" << Q_INT64_C(9007199254740992);
    QTest::newRow("widest negative code") << 0 << "-9007199254740992" << "" << Q_INT64_C(-9007199254740992);
    // As a double this would turn into a neighbouring number, so the box would carry a different
    // code from the one it shows; it refuses instead.
    QTest::newRow("one beyond the widest") << 0 << "9007199254740993" << tooWide << qint64(0);
    QTest::newRow("one beyond, negative") << 0 << "-9007199254740993" << tooWide << qint64(0);
    QTest::newRow("beyond 64 bits") << 0 << "123456789012345678901234567890" << tooWide << qint64(0);
    QTest::newRow("grouped as shown") << 0 << "1.234.567" << "" << qint64(1234567);
    QTest::newRow("a fraction in a code") << 0 << "12,5" << wholeOnly << qint64(0);
    QTest::newRow("zeros after the separator") << 0 << "12,00" << "" << qint64(12);
    QTest::newRow("stray characters") << 0 << "R$ 1a2" << "" << qint64(12);
    // 13 digits before the comma and 2 after it make 15, the most accepted; the next row has 14
    // and 2.
    QTest::newRow("fifteen significant digits") << 2 << "1234567890123,45" << "" << qint64(0);
    QTest::newRow("sixteen significant digits") << 2 << "12345678901234,56" << QStringLiteral(
        "O número tem mais de 15 algarismos significativos, o máximo que este campo comporta.") << qint64(0);
}

void TestTNumEdit::numbersTheBoxCannotHold()
{
    QFETCH(int, decimals);
    QFETCH(QString, pasted);
    QFETCH(QString, refusal);
    QFETCH(qint64, whole);
    Window w;
    QVERIFY(w.ready());
    w.edit->setDecimals(decimals);
    QSignalSpy outOfRange(w.edit, &TNumEdit::outOfRange);
    QSignalSpy exited(w.edit, &TNumEdit::exited);
    w.edit->setFocus(Qt::OtherFocusReason);
    QApplication::clipboard()->setText(pasted);
    w.edit->selectAll();
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
    // The paste goes in as it is, stray characters and excess width included, so judging the
    // number is left to refusal() and to the attempt to leave.
    QCOMPARE(w.edit->text(), pasted);
    QCOMPARE(w.edit->refusal(), refusal);
    QTest::keyClick(w.edit, Qt::Key_Tab);
    if (refusal.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.next));
        QCOMPARE(exited.count(), 1);
        if (decimals == 0) {
            // No row expects -1, so an empty result cannot pass for the right code.
            QCOMPARE(w.edit->wholeValue().value_or(-1), whole);
            QCOMPARE(qint64(w.edit->value()), whole);   // the value holds the same code
        }
    } else {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.edit));
        // This test sets no limits: the same signal also reports a number that the box cannot
        // hold.
        QCOMPARE(outOfRange.count(), 1);
        QCOMPARE(exited.count(), 0);
        QTRY_COMPARE(QToolTip::text(), refusal);
    }
}

void TestTNumEdit::switchingWindowsIsNoExit()
{
    Window w;
    QVERIFY(w.ready());
    w.edit->setDecimals(0);
    w.edit->setFocus(Qt::OtherFocusReason);
    type(w.edit, "{all}12");
    QSignalSpy exited(w.edit, &TNumEdit::exited);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTRY_VERIFY(!w.window.isActiveWindow());
    // Qt sends a focus-out event when a window is deactivated, although the box remains the focus
    // widget of that window. Treating it as an exit would run the exited handlers on a mere switch
    // of windows.
    QCOMPARE(exited.count(), 0);
    // Coming back keeps the caret where it was.
    w.window.activateWindow();
    QTRY_VERIFY(w.window.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), w.edit);
    // Coming back must not select the text as a real entry does, or the next digit would replace
    // 12.
    QVERIFY(!w.edit->hasSelectedText());
    QCOMPARE(w.edit->cursorPosition(), 2);
}

void TestTNumEdit::failingHandlerStopsAtTheBoundary_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("typing") << "typing";
    QTest::newRow("leaving") << "leaving";
    QTest::newRow("out of range") << "out of range";
}

void TestTNumEdit::failingHandlerStopsAtTheBoundary()
{
    QFETCH(QString, when);
    QStringList messages;
    consumo::ExceptionBoundary::setHandler([&](const QString &m) { messages << m; });
    Window w;
    QVERIFY(w.ready());
    // Qt does not support exceptions that pass through its event delivery, so connectGuarded() has
    // to stop this one around the handler, and its message must reach the function set above.
    const auto fail = [] { throw consumo::ModuleError(QString::fromUtf8("Código inválido")); };
    // Handlers are connected as the module's forms connect them.
    if (when == "typing")
        consumo::connectGuarded(w.edit, &QLineEdit::textEdited, w.edit, fail);
    else if (when == "leaving")
        consumo::connectGuarded(w.edit, &TNumEdit::exited, w.edit, fail);
    else {
        w.edit->setMinValue(1);
        w.edit->setMaxValue(2);
        consumo::connectGuarded(w.edit, &TNumEdit::outOfRange, w.edit, fail);
    }
    w.edit->setFocus(Qt::OtherFocusReason);
    // One digit gives one textEdited, since moving and selecting edit nothing; that keeps the
    // typing row to a single message. In the last row, 7 lies outside 1 to 2.
    type(w.edit, "{all}7");
    w.focusNext();
    // The installed function refers to the local messages list, so it has to be replaced before
    // that list goes away.
    consumo::ExceptionBoundary::setHandler({});
    QCOMPARE(messages, QStringList({QString::fromUtf8("Código inválido")}));
}

// Showing widgets, moving the focus and using the clipboard need a full QApplication, which this
// macro creates.
QTEST_MAIN(TestTNumEdit)
#include "tst_tnumedit.moc"
