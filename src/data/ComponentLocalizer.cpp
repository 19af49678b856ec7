#include "data/ComponentLocalizer.h"

#include "errors/ModuleError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace consumo {

ComponentLocalizer::ComponentLocalizer(QObject *parent) : QTranslator(parent) {}

ComponentLocalizer::~ComponentLocalizer() { setActive(false); }

void ComponentLocalizer::loadFromFile(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ModuleError(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\".").arg(path));
    m_sections.clear();
    m_texts.clear();
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (!m_sections.contains(section))
                m_sections.append(section);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || section.isEmpty())
            continue;
        m_texts[section].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

void ComponentLocalizer::setLanguageIndex(int index) { m_index = index; }

void ComponentLocalizer::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!QCoreApplication::instance())
        return;
    if (active)
        QCoreApplication::installTranslator(this);
    else
        QCoreApplication::removeTranslator(this);
}

QString ComponentLocalizer::translate(const char *, const char *sourceText, const char *, int) const
{
    if (!m_active || m_index < 0 || m_index >= m_sections.size() || !sourceText)
        return QString();
    return m_texts.value(m_sections[m_index]).value(QString::fromUtf8(sourceText));
}

bool ComponentLocalizer::isEmpty() const { return m_sections.isEmpty(); }

} // namespace consumo
