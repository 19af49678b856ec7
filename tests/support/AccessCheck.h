#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace consumo::test {

// Keyboard and screen-reader checks over one window, as a user without a
// mouse or without a screen meets it.

// A caption of the window that carries an access key ("&Empresa"): a
// label, a button or box, a group's title or a tab.
struct AccessKey {
    QChar key;           // upper case
    QString caption;     // as written, with its "&"
    QWidget *owner = nullptr;
    int tab = -1;        // the tab's index when owner is a tab bar
};

// Every access key of the window's own widgets (those of other windows and of
// menus left out), hidden parts included.
QList<AccessKey> accessKeys(QWidget *window);

// Keys written on two captions, and text buttons or field labels without a
// key; empty when all is well.
QStringList accessKeyProblems(QWidget *window);

// Presses Alt with each key of the window that leads somewhere without acting
// (field labels, boxes, options, groups, tabs; not commands), and checks that
// the focus lands on the field, box or group it belongs to and that a tab
// shows. A box pressed is pressed again, so the window ends as it was.
// Boxes in `commands` act when pressed (they run a search) and are left out.
QStringList accessKeyReachProblems(QWidget *window, const QList<QWidget *> &commands = {});

// What a screen reader says for a control: its accessible name, or for a
// list box (whose name on Linux is its current item) the caption that
// labels it.
QString spokenName(QWidget *control);

// Through Qt's accessibility interfaces, every control of the window that a
// user can reach (focusable, or a button): a name a listener understands
// (not empty, not the component's name, no "&"), the role of its kind and a
// state that matches the control (focusable, enabled, checked).
QStringList accessibilityProblems(QWidget *window);

} // namespace consumo::test
