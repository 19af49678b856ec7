// libFuzzer target: the numeric box's text-to-number rule, its inverse and
// the steps that filter typed keys.
#include "controls/NumberKeyFilter.h"
#include "controls/NumberText.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

using consumo::NumberKeyFilter;
using consumo::NumberText;

namespace {
void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "property broken: %s\ntext: %s\n", what, text.toUtf8().constData());
    std::abort();
}
} // namespace

// Types the bytes as keys into an empty box, inserting what the steps let
// through as the edit box would. Whatever is typed, the text holds only
// digits, minus signs and one separator with at most `decimals` characters
// after it. (A minus may end up behind digits typed in front of a lone "-";
// the number then reads as positive, as the text "5-" does.)
void typeKeys(const uint8_t *data, size_t size, int decimals, QChar separator)
{
    static const char16_t keys[] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9',
                                    u',', u'.', u'-', NumberKeyFilter::Backspace, u'a'};
    NumberKeyFilter::State s;
    for (size_t k = 0; k < size; ++k) {
        const int op = data[k] % 19;
        const int len = int(s.text.size());
        if (op >= 15) {   // caret moves and select-all
            s.cursor = op == 15 ? 0 : op == 16 ? len : op == 17 ? qMax(0, s.cursor - 1) : qMin(len, s.cursor + 1);
            s.selectionStart = op == 18 ? 0 : s.cursor;
            s.selectionLength = op == 18 ? len : 0;
            if (op == 18)
                s.cursor = len;
            continue;
        }
        const NumberKeyFilter::Result r = NumberKeyFilter::apply(s, keys[op], decimals, separator);
        s = r.state;
        if (s.cursor < 0 || s.cursor > s.text.size() || s.selectionStart < 0
            || s.selectionStart + s.selectionLength > s.text.size())
            fail("caret and selection stay inside the text", s.text);
        if (r.key == NumberKeyFilter::NoKey)
            continue;
        if (r.key == NumberKeyFilter::Backspace) {
            if (s.selectionLength > 0)
                s.text.remove(s.selectionStart, s.selectionLength), s.cursor = s.selectionStart;
            else if (s.cursor > 0)
                s.text.remove(--s.cursor, 1);
        } else {
            if (s.selectionLength > 0)
                s.text.remove(s.selectionStart, s.selectionLength), s.cursor = s.selectionStart;
            s.text.insert(s.cursor++, QChar(r.key));
        }
        s.selectionStart = s.cursor;
        s.selectionLength = 0;

        const qsizetype sep = s.text.indexOf(separator);
        if (sep >= 0 && (s.text.indexOf(separator, sep + 1) >= 0 || s.text.size() - sep - 1 > decimals))
            fail("one separator and at most `decimals` digits after it", s.text);
        for (const QChar c : s.text)
            if (c != u'-' && c != separator && (c.unicode() < u'0' || c.unicode() > u'9'))
                fail("only digits, the separator and the minus are typed", s.text);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QChar separator = (data[0] & 1) ? QChar(u'.') : QChar(u',');
    const QString group = separator == u',' ? QStringLiteral(".") : QStringLiteral(",");
    const int decimals = data[1];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const double value = NumberText::toNumber(text, separator);
    if (!std::isfinite(value))
        fail("the value is finite", text);
    if (value == 0 && std::signbit(value))
        fail("no negative zero", text);
    if (value < 0 && !text.startsWith(u'-'))
        fail("only a leading minus makes a negative number", text);

    const QString fixed = NumberText::fixed(value, decimals, separator);
    // Shape: [-]digits[separator + exactly `decimals` digits].
    qsizetype i = fixed.startsWith(u'-') ? 1 : 0;
    qsizetype integerDigits = 0;
    while (i < fixed.size() && fixed[i].isDigit() && fixed[i].unicode() < 128) {
        ++i;
        ++integerDigits;
    }
    if (integerDigits == 0)
        fail("fixed text has integer digits", text);
    if (decimals > 0) {
        if (i >= fixed.size() || fixed[i] != separator)
            fail("fixed text has the separator", text);
        if (fixed.size() - i - 1 != decimals)
            fail("fixed text has exactly the decimals asked for", text);
        for (qsizetype j = i + 1; j < fixed.size(); ++j)
            if (fixed[j].unicode() < u'0' || fixed[j].unicode() > u'9')
                fail("decimals are digits", text);
    } else if (i != fixed.size()) {
        fail("no separator without decimals", text);
    }

    // Reading the fixed text back and writing it again changes nothing.
    const double back = NumberText::toNumber(fixed, separator);
    if (NumberText::fixed(back, decimals, separator) != fixed)
        fail("fixed text reads back to itself", text);

    // The grouped face is the fixed text with separators between groups of three.
    QString face = NumberText::grouped(value, decimals, separator, group);
    if (face.startsWith(group) || face.contains(group + group))
        fail("group separators sit between digits", text);
    if (face.remove(group) != fixed)
        fail("grouped face without its separators is the fixed text", text);

    typeKeys(data + 2, size - 2, decimals % 6, separator);
    return 0;
}
