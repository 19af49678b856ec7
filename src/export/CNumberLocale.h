#pragma once

#if defined(_WIN32)
#include <string>
#else
#include <locale.h>
#endif

namespace consumo {

// While it lives, the C library of the thread that made it writes and reads
// numbers the C way ("24.56", never "24,56"), whatever LC_NUMERIC the process
// has: a file that a C library writes keeps the same bytes under any user's
// locale. Neither the process's locale nor other threads are touched, so the
// host program's own locale stays as it is. Made and destroyed on one thread.
class CNumberLocale {
public:
    CNumberLocale();   // throws ExportError when the C locale cannot be made
    ~CNumberLocale();
    CNumberLocale(const CNumberLocale &) = delete;
    CNumberLocale &operator=(const CNumberLocale &) = delete;

private:
#if defined(_WIN32)
    int m_previousMode = 0;
    std::string m_previousNumeric;
#else
    locale_t m_c = locale_t(0);
    locale_t m_previous = locale_t(0);
#endif
};

} // namespace consumo
