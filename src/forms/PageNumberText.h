#pragma once

#include <QString>

namespace consumo {

// The page field's number as the viewer takes it: written as text in the
// general floating-point form (15 significant digits, exponent form from
// 1E15 on) and read back as a 32-bit integer.
class PageNumberText {
public:
    static QString generalText(double value);
    // Throws ModuleError when the text is no integer in range.
    static int toPageNumber(double value);
};

} // namespace consumo
