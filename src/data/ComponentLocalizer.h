#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

namespace consumo {

// Translates the built-in texts of the toolkit's own controls (button boxes,
// message box buttons, edit context menus) from the optional file
// "traducaodevexpress.ini" beside the host's program.
//
// File layout: INI sections, one per language, in the file's order; each entry
// is SOURCE TEXT=TRANSLATED TEXT, where the source text is the toolkit's
// English text ("&Yes", "Cancel", "&Copy"...). The section at index 1 (the
// second one, counted from 0) is the language used.
// The file is UTF-8 or, when its bytes are not valid UTF-8, Latin-1. A
// missing file leaves the built-in texts; a file that exists but cannot be
// read, or is not a regular file, raises an error and leaves the localizer
// inactive.
class ComponentLocalizer : public QTranslator {
    Q_OBJECT
public:
    explicit ComponentLocalizer(QObject *parent = nullptr);
    ~ComponentLocalizer() override;

    static QString fileName() { return QStringLiteral("traducaodevexpress.ini"); }

    void loadFromFile(const QString &path);   // throws ModuleError when unreadable
    void setLanguageIndex(int index);          // section index, from 0
    int languageIndex() const { return m_index; }
    QStringList languages() const { return m_sections; }

    void setActive(bool active);               // installs into / removes from the application
    bool isActive() const { return m_active; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override;
    bool isEmpty() const override;

private:
    QStringList m_sections;
    QHash<QString, QHash<QString, QString>> m_texts;   // section -> source -> text
    int m_index = 0;
    bool m_active = false;
};

} // namespace consumo
