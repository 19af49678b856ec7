#include "controls/NumberKeyFilter.h"

#include "controls/NumberText.h"

namespace consumo {

namespace {
bool isDigit(char16_t k) { return k >= u'0' && k <= u'9'; }
bool isClipboardKey(char16_t k)
{
    return k == NumberKeyFilter::Copy || k == NumberKeyFilter::Paste || k == NumberKeyFilter::Cut;
}

// Moving the caret or rewriting the text drops any selection.
void placeCaret(NumberKeyFilter::State &s, int cursor)
{
    s.cursor = qBound(0, cursor, int(s.text.size()));
    s.selectionStart = s.cursor;
    s.selectionLength = 0;
}
} // namespace

NumberKeyFilter::Result NumberKeyFilter::apply(const State &state, char16_t key, int decimals,
                                               QChar separator)
{
    Result r{state, key, false, false};
    State &s = r.state;
    const auto refuse = [&r] {
        r.key = NoKey;
        r.beep = true;
        return r;
    };
    const auto consume = [&r] {
        r.key = NoKey;
        r.changed = true;
        return r;
    };

    const bool wholeSelected = s.selectionLength == s.text.size();
    const bool hasSelection = s.selectionLength > 0;
    const double value = NumberText::toNumber(s.text, separator);

    // Filter.
    if (key == u',' || key == u'.')
        key = separator.unicode();
    r.key = key;
    const bool printable = isDigit(key) || key == separator.unicode() || key == u'-';
    if (!printable && key != Backspace && !isClipboardKey(key))
        return refuse();
    // Nothing may be typed in front of the minus sign.
    if (value < 0 && s.cursor == 0 && !hasSelection && key != u'-')
        return refuse();
    if (key == separator.unicode() && decimals == 0)
        return refuse();

    // Minus sign: toggles the sign wherever the caret is, unless it replaces all.
    if (key == u'-') {
        if (wholeSelected)
            return r;
        const int before = int(s.text.size());
        if (value > 0)
            s.text.prepend(QLatin1Char('-'));
        else if (value < 0)
            s.text.remove(0, 1);
        placeCaret(s, s.cursor + int(s.text.size()) - before);
        return consume();
    }

    // Separator: jump behind an existing one, or keep at most `decimals` digits after it.
    if (key == separator.unicode() && !wholeSelected) {
        const qsizetype at = s.text.indexOf(separator);
        if (at >= 0) {
            placeCaret(s, int(at) + 1);
            return consume();
        }
        if (s.cursor + decimals < s.text.size()) {
            s.text.truncate(s.cursor + decimals);
            placeCaret(s, s.cursor);
            r.changed = true;
        }
    }

    // Decimal limit: with the decimals full, typing overwrites them. Only keys
    // that insert a character take part; Backspace and the clipboard keys pass.
    const qsizetype p = s.text.indexOf(separator) + 1;   // 1-based, 0 when absent
    const qsizetype length = s.text.size();
    if (p > 0 && s.cursor >= p && length - p >= decimals && s.selectionLength == 0
        && printable) {
        if (s.cursor < length) {
            s.text.chop(1);
            placeCaret(s, s.cursor);
            r.changed = true;
        } else {
            return refuse();
        }
    }
    return r;
}

} // namespace consumo
