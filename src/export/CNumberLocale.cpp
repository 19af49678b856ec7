/*
 * Switches the calling thread to C number formatting on construction and puts the earlier setting
 * back on destruction, through per-thread locales on Windows and uselocale() elsewhere.
 */
#include "export/CNumberLocale.h"

#include "export/ExportError.h"

#if defined(_WIN32)
#include <clocale>
#endif

namespace consumo {

#if defined(_WIN32)

CNumberLocale::CNumberLocale()
{
    // The thread gets a locale of its own, then its numbers the C way.
    m_previousMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    // A null locale only queries. The name is copied because a later setlocale() may overwrite the
    // returned string.
    if (const char *numeric = std::setlocale(LC_NUMERIC, nullptr))
        m_previousNumeric = numeric;
    if (!std::setlocale(LC_NUMERIC, "C")) {
        // The destructor does not run when the constructor throws, so the mode is restored here.
        _configthreadlocale(m_previousMode);
        throw ExportError(QStringLiteral("Não foi possível preparar a gravação de números da planilha."));
    }
}

CNumberLocale::~CNumberLocale()
{
    if (!m_previousNumeric.empty())
        std::setlocale(LC_NUMERIC, m_previousNumeric.c_str());
    _configthreadlocale(m_previousMode);
}

#else

CNumberLocale::CNumberLocale()
    : m_c(newlocale(LC_ALL_MASK, "C", locale_t(0)))
{
    if (m_c == locale_t(0))
        throw ExportError(QStringLiteral("Não foi possível preparar a gravação de números da planilha."));
    m_previous = uselocale(m_c);
}

CNumberLocale::~CNumberLocale()
{
    // The locale must be out of use before it is freed.
    uselocale(m_previous);
    freelocale(m_c);
}

#endif

} // namespace consumo
