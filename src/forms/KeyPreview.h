#pragma once

#include <functional>

class QChar;
class QEvent;
class QObject;
class QWidget;

namespace consumo {

// A form's key preview over its own widgets: the form is the event filter of
// itself and of every widget inside its window, those added later included, so
// that it sees their keys before they do. A key of another window (a message
// box or another form, even one the form owns) never reaches it.
class KeyPreview {
public:
    using FormKeyPress = std::function<void(QObject *sender, QChar &key)>;

    // Makes form the event filter of itself and of its widgets.
    static void install(QWidget *form);

    // The form's event filter: follows the widgets added to the form (and lets
    // go of those that leave it or become windows), and hands an Enter pressed
    // on the focused control to formKeyPress, which clears the key to take it.
    // True when the key was taken.
    static bool filter(QWidget *form, QObject *watched, QEvent *event, const FormKeyPress &formKeyPress);
};

} // namespace consumo
