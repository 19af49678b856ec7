#pragma once

#include <QChar>
#include <QString>

namespace consumo {

// What the numeric edit box does with one typed character, without a widget:
// the steps work on the text, the caret and the selection and leave either a
// key for the edit box to insert, or none.
class NumberKeyFilter {
public:
    // Control characters the box lets through besides the printable ones.
    static constexpr char16_t Copy = 3;
    static constexpr char16_t Backspace = 8;
    static constexpr char16_t Paste = 22;
    static constexpr char16_t Cut = 24;
    static constexpr char16_t NoKey = 0;

    struct State {
        QString text;
        int cursor = 0;
        int selectionStart = 0;
        int selectionLength = 0;
    };

    struct Result {
        State state;               // text, caret and selection after the steps
        char16_t key = NoKey;      // the key the edit box still has to handle
        bool beep = false;         // the key was refused
        bool changed = false;      // state differs from the input
    };

    static Result apply(const State &state, char16_t key, int decimals, QChar separator);
};

} // namespace consumo
