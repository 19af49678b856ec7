#pragma once

#include <QString>
#include <QStringList>

namespace consumo {

// The module's active user language, numbered from 1 in the order of the
// language names. No form of the module registers a translation of its own,
// so the forms' texts stay Portuguese whatever the number.
class LanguageDispatcher {
public:
    LanguageDispatcher();

    int activeLanguage() const { return m_active; }
    const QString &language() const { return m_language; }
    const QStringList &langNames() const { return m_names; }

    // Stores the number; the name follows when the number is within the list,
    // otherwise it keeps its previous value.
    void setActiveLanguage(int number);

private:
    QStringList m_names;
    int m_active = 1;
    QString m_language;
};

} // namespace consumo
