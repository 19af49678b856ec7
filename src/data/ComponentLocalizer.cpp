#include "data/ComponentLocalizer.h"

#include "base/ModuleError.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace consumo {

ComponentLocalizer::ComponentLocalizer(QObject *parent) : QTranslator(parent) {}

ComponentLocalizer::~ComponentLocalizer() { setActive(false); }

namespace {
// The whole content of a regular file. Anything else (a folder, a named pipe,
// a device) is refused before a read could wait on it; the check is made on
// the opened descriptor, so the name cannot be swapped in between.
QByteArray readRegularFile(const QString &path)
{
    const auto unreadable = [&] {
        return ModuleError(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\".").arg(path));
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw unreadable();
    struct stat status {};
    QFile file;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw unreadable();
    }
    // A translation file is a few kilobytes: a huge one would hold start-up
    // and memory hostage. Read no more than the limit allows, whatever the
    // size said a moment ago.
    constexpr qint64 kLimit = 1024 * 1024;
    const auto tooLarge = [&] {
        return ModuleError(QStringLiteral("O arquivo de tradução \"%1\" passa de 1 MiB e não foi lido.").arg(path));
    };
    if (status.st_size > kLimit)
        throw tooLarge();
    const QByteArray bytes = file.read(kLimit + 1);
    if (file.error() != QFileDevice::NoError)
        throw unreadable();
    if (bytes.size() > kLimit)
        throw tooLarge();
    return bytes;
}

// UTF-8 when the bytes are valid UTF-8 (a byte order mark is dropped), Latin-1 otherwise.
QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}
} // namespace

void ComponentLocalizer::loadFromFile(const QString &path)
{
    const QString text = decodeText(readRegularFile(path));
    m_sections.clear();
    m_texts.clear();
    QString section;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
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
