// libFuzzer target: the numeric box's text-to-number rule and its inverse.
#include "controls/NumberText.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

using consumo::NumberText;

namespace {
void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "property broken: %s\ntext: %s\n", what, text.toUtf8().constData());
    std::abort();
}
} // namespace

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
    return 0;
}
