/*
 * Turns a language number counted from 1 into its name, starting with Portuguese.
 */
#include "data/LanguageDispatcher.h"

namespace consumo {

// m_language copies the first name, so m_names must stay declared before it.
LanguageDispatcher::LanguageDispatcher()
    : m_names{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")},
      m_language(m_names.first())
{
}

void LanguageDispatcher::setActiveLanguage(int number)
{
    m_active = number;
    if (number >= 1 && number <= m_names.size())
        m_language = m_names[number - 1];
}

} // namespace consumo
