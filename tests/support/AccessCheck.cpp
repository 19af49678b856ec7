/*
 * Walks the live widget tree of one window and returns the keyboard and screen-reader problems it
 * finds as lines of text; an empty list means none. ownWidgets chooses the widgets and keyOf reads
 * the letter from a caption; accessKeys joins the two, and both key checks start from its list.
 * accessKeyProblems reads captions without touching the window, while accessKeyReachProblems sends
 * key presses and so moves the focus and can switch tabs. accessibilityProblems compares what Qt's
 * accessibility interface reports with the widget's own properties.
 */
#include "support/AccessCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

namespace consumo::test {

namespace {

// The key after a single "&"; a null character when there is none.
QChar keyOf(const QString &caption)
{
    // The bound keeps at(i + 1) in range, so an empty caption or a lone "&" at the end gives no
    // key.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        // "&&" shows a plain ampersand. Skipping its second half keeps it from being read as a
        // marker: in "R&&D &X" the pair at 1 and 2 is passed over and the key is X.
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption.at(i + 1).toUpper();
    }
    return {};
}

bool inMenu(const QWidget *w)
{
    // The walk starts at w itself, so a menu counts as well as what is inside it.
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const QMenu *>(p))
            return true;
    }
    return false;
}

QList<QWidget *> ownWidgets(QWidget *window)
{
    QList<QWidget *> own;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // findChildren also returns child dialogs and their contents; comparing window() leaves
        // those to a check of their own window.
        if (w->window() == window && !inMenu(w))
            own << w;
    }
    return own;
}

QString nameOf(const QWidget *w)
{
    // The class name stands in for a missing object name, so a problem line still points at some
    // kind of widget.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool hasFocusIn(const QWidget *target)
{
    const QWidget *focus = QApplication::focusWidget();
    // Focus may rest on the target, on a part inside it (the editor of a composite field) or on a
    // widget that names the target as its proxy. With no focus widget the answer is false.
    return focus && (focus == target || target->isAncestorOf(focus) || focus->focusProxy() == target);
}

bool isTextButton(const QWidget *w)
{
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    // Buttons that show only an icon have no caption to carry a key, so they are not asked for
    // one.
    return button && !button->text().isEmpty();
}

} // namespace

QList<AccessKey> accessKeys(QWidget *window)
{
    QList<AccessKey> keys;
    // Captions without a key are dropped here, so the returned list holds no null key.
    const auto add = [&keys](const QString &caption, QWidget *owner, int tab = -1) {
        const QChar key = keyOf(caption);
        if (!key.isNull())
            keys.append(AccessKey{key, caption, owner, tab});
    };
    // A QTabWidget needs no branch: its QTabBar is a child widget and turns up in this list by
    // itself.
    for (QWidget *w : ownWidgets(window)) {
        if (auto *label = qobject_cast<QLabel *>(w))
            add(label->text(), w);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(button->text(), w);
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            add(group->title(), w);
        else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i), w, i);
        }
    }
    return keys;
}

QStringList accessKeyProblems(QWidget *window)
{
    QStringList problems;
    const QList<AccessKey> keys = accessKeys(window);
    for (int i = 0; i < keys.size(); ++i) {
        // Starting at i + 1 reports a pair once and never a caption against itself; three captions
        // on one key give three lines. Keys are upper case, so "&Salvar" and "&sair" clash on S.
        for (int j = i + 1; j < keys.size(); ++j) {
            if (keys.at(i).key == keys.at(j).key)
                problems << QStringLiteral("Alt+%1 em \"%2\" e em \"%3\"")
                                .arg(keys.at(i).key, keys.at(i).caption, keys.at(j).caption);
        }
    }
    for (QWidget *w : ownWidgets(window)) {
        if (isTextButton(w) && keyOf(static_cast<QAbstractButton *>(w)->text()).isNull())
            problems << QStringLiteral("%1 \"%2\" sem tecla de acesso").arg(nameOf(w), static_cast<QAbstractButton *>(w)->text());
        auto *label = qobject_cast<QLabel *>(w);
        // Labels are checked both ways: one with a buddy needs a key, and one with a key needs a
        // buddy to send the focus to. A plain label with neither passes.
        if (label && label->buddy() && keyOf(label->text()).isNull())
            problems << QStringLiteral("%1 \"%2\" sem tecla de acesso").arg(nameOf(w), label->text());
        if (label && !keyOf(label->text()).isNull() && !label->buddy())
            problems << QStringLiteral("%1 \"%2\" sem campo (buddy)").arg(nameOf(w), label->text());
    }
    return problems;
}

QStringList accessKeyReachProblems(QWidget *window, const QList<QWidget *> &commands)
{
    QStringList problems;
    for (const AccessKey &k : accessKeys(window)) {
        QWidget *owner = k.owner;
        // Visibility is read just before each press, not when the list is built, because an
        // earlier tab key may have changed the page on show.
        if (!owner->isVisible() || !owner->isEnabled() || commands.contains(owner))
            continue;
        // The target is where the focus should land. A tab bar keeps it null, and its branch below
        // ends before target is used. A checkable button outside the Tab order counts as a command
        // and is skipped.
        QWidget *target = nullptr;
        auto *box = qobject_cast<QAbstractButton *>(owner);
        if (auto *label = qobject_cast<QLabel *>(owner))
            target = label->buddy();
        else if (box && box->isCheckable() && (box->focusPolicy() & Qt::TabFocus))
            target = box;
        else if (qobject_cast<QGroupBox *>(owner))
            target = owner;
        else if (!qobject_cast<QTabBar *>(owner))
            continue;   // a command: pressing it would act
        // Read before the key press, as it is the state that the later waits compare with.
        const bool wasChecked = box && box->isChecked();
        // The key goes to the widget that has the focus, as a typed key would; the window takes it
        // when nothing has.
        QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(from, k.key.toLower().toLatin1(), Qt::AltModifier);
        const QString what = QStringLiteral("Alt+%1 (\"%2\")").arg(k.key, k.caption);
        // Choosing a tab shows its page and need not move the focus, so the current index is
        // checked instead.
        if (auto *tabs = qobject_cast<QTabBar *>(owner)) {
            if (tabs->currentIndex() != k.tab)
                problems << what + QStringLiteral(": a aba não aparece");
            continue;
        }
        // A group box hands the focus on to a widget inside it, so focus anywhere within the group
        // is accepted.
        if (qobject_cast<QGroupBox *>(owner)) {
            if (!hasFocusIn(owner))
                problems << what + QStringLiteral(": o foco não vai para o grupo");
            continue;
        }
        if (!hasFocusIn(target))
            problems << what + QStringLiteral(": o foco foi para %1 e não para %2")
                                   .arg(QApplication::focusWidget() ? nameOf(QApplication::focusWidget()) : QStringLiteral("nenhum"),
                                        nameOf(target));
        // A key that came from a label ends with the focus check, since box is null then. Radio
        // buttons are kept apart because a second press does not clear them.
        if (box && box == target && !qobject_cast<QRadioButton *>(box)) {
            // The key presses the box (after its short press animation); a second press puts it back.
            if (!QTest::qWaitFor([&] { return box->isChecked() != wasChecked; }, 1000))
                problems << what + QStringLiteral(": a caixa não mudou");
            QTest::keyClick(box, k.key.toLower().toLatin1(), Qt::AltModifier);
            // Waits for the second press to take effect before the next key is sent, since the box
            // changes only after its animation.
            QTest::qWaitFor([&] { return box->isChecked() == wasChecked; }, 1000);
        } else if (auto *option = qobject_cast<QRadioButton *>(box)) {
            if (!QTest::qWaitFor([&] { return option->isChecked(); }, 1000))
                problems << what + QStringLiteral(": a opção não foi escolhida");
        }
    }
    return problems;
}

QString spokenName(QWidget *control)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    if (!iface)
        return {};
    // An accessible name set on the list box wins. Otherwise the first related label speaks for
    // it, and without a label the empty result is reported by accessibilityProblems.
    if (qobject_cast<QComboBox *>(control) && control->accessibleName().isEmpty()) {
        const auto labels = iface->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return iface->text(QAccessible::Name);
}

namespace {

QList<QAccessible::Role> rolesFor(const QWidget *w)
{
    // Check boxes and radio buttons derive from QAbstractButton, so they must be tested before it
    // or they would get the roles of a plain button.
    if (qobject_cast<const QCheckBox *>(w))
        return {QAccessible::CheckBox};
    if (qobject_cast<const QRadioButton *>(w))
        return {QAccessible::RadioButton};
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->isCheckable() ? QList<QAccessible::Role>{QAccessible::Button, QAccessible::CheckBox}
                                : QList<QAccessible::Role>{QAccessible::Button, QAccessible::ButtonMenu};
    if (qobject_cast<const QComboBox *>(w))
        return {QAccessible::ComboBox};
    if (qobject_cast<const QAbstractSpinBox *>(w))
        return {QAccessible::SpinBox};
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w))
        return {QAccessible::EditableText};
    if (qobject_cast<const QTableView *>(w))
        return {QAccessible::Table};
    if (qobject_cast<const QTreeView *>(w))
        return {QAccessible::Tree};
    if (qobject_cast<const QListView *>(w))
        return {QAccessible::List};
    if (qobject_cast<const QTabBar *>(w))
        return {QAccessible::PageTabList};
    // An empty list means no particular role is expected; the caller then rejects only NoRole.
    return {};
}

// Parts of a view, a list box or a spin box are read as that control.
bool partOfAControl(const QWidget *w, const QWidget *window)
{
    // Starts at the parent, so a view or list box is not taken as a part of itself, and stops at
    // the window.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QAbstractSpinBox *>(p))
            return true;
    }
    return false;
}

bool reachable(const QWidget *w)
{
    // Buttons count even without Tab focus, because the mouse or an access key still reaches them.
    if (qobject_cast<const QAbstractButton *>(w))
        return true;
    // A widget with a focus proxy passes its focus on, and the inner editor of a spin box or list
    // box belongs to its parent, so neither is checked separately.
    if (w->focusPolicy() & Qt::TabFocus)
        return !w->focusProxy() && !qobject_cast<const QLineEdit *>(w->parentWidget())
            && !qobject_cast<const QAbstractSpinBox *>(w->parentWidget())
            && !qobject_cast<const QComboBox *>(w->parentWidget());
    return false;
}

} // namespace

QStringList accessibilityProblems(QWidget *window)
{
    QStringList problems;
    for (QWidget *w : ownWidgets(window)) {
        // isVisibleTo asks whether the widget would show along with the window, so the check also
        // works on a window not yet shown.
        if (!w->isVisibleTo(window) || !reachable(w) || partOfAControl(w, window))
            continue;
        const QString who = nameOf(w);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || !iface->isValid()) {
            problems << who + QStringLiteral(": sem interface de acessibilidade");
            // Without a valid interface there is no name, role or state to compare.
            continue;
        }
        const QString name = spokenName(w);
        if (name.trimmed().isEmpty() || name == w->objectName() || name.contains(QLatin1Char('&')))
            problems << who + QStringLiteral(": nome \"%1\"").arg(name);
        const QList<QAccessible::Role> roles = rolesFor(w);
        if (iface->role() == QAccessible::NoRole || (!roles.isEmpty() && !roles.contains(iface->role())))
            problems << who + QStringLiteral(": papel %1").arg(int(iface->role()));
        const QAccessible::State state = iface->state();
        // Widgets whose policy has the click bit are not compared; StrongFocus includes that bit,
        // which leaves policies such as TabFocus alone or NoFocus.
        if (bool(state.focusable) != bool(w->focusPolicy() & Qt::TabFocus) && !(w->focusPolicy() & Qt::ClickFocus))
            problems << who + QStringLiteral(": focável %1").arg(bool(state.focusable));
        // One flag is the opposite of the other, so equal values are the mismatch.
        if (bool(state.disabled) == w->isEnabled())
            problems << who + QStringLiteral(": desabilitado %1").arg(bool(state.disabled));
        if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && b->isCheckable()) {
            // A half-checked box is neither on nor off, so its checked flag is not compared.
            const bool partial = qobject_cast<const QCheckBox *>(b)
                && static_cast<const QCheckBox *>(b)->checkState() == Qt::PartiallyChecked;
            if (bool(state.checked) != b->isChecked() && !partial)
                problems << who + QStringLiteral(": marcado %1").arg(bool(state.checked));
        }
        // Only a widget really on screen can contradict an invisible state; before the window is
        // shown isVisible() is false.
        if (w->isVisible() && state.invisible)
            problems << who + QStringLiteral(": invisível");
    }
    return problems;
}

} // namespace consumo::test
