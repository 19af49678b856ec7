#include "base/SafeFileWriter.h"

// The one place of the module that talks to the file system in POSIX terms:
// exclusive creation without following links, the descriptor's own errors,
// rename onto the path as given.

#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace consumo {

namespace {

// Temporary files not yet committed, for a signal handler to remove: fixed
// storage, written before the slot is marked in use and read only then.
constexpr int kSlots = 8;
struct PendingFile {
    std::atomic<bool> used{false};
    char path[PATH_MAX + 1];
};
PendingFile g_pending[kSlots];

int recordPending(const QByteArray &path)
{
    if (path.size() > PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        PendingFile &p = g_pending[i];
        if (p.used.load())
            continue;
        std::memcpy(p.path, path.constData(), size_t(path.size()) + 1);
        p.used.store(true);
        return i;
    }
    return -1;
}

void forgetPending(int slot)
{
    if (slot >= 0)
        g_pending[slot].used.store(false);
}

QString describeTarget(const QByteArray &path) { return QFile::decodeName(path); }

} // namespace

// The temporary file's descriptor as a device: every write goes straight to
// the descriptor, and the first failure is kept for commit().
class SafeFileWriter::Device : public QIODevice {
public:
    explicit Device(int fd) : m_fd(fd) { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int error() const { return m_error; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error != 0)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                m_error = errno;
                setErrorString(reasonOf(m_error));
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int m_fd;
    int m_error = 0;
};

SafeFileWriter::SafeFileWriter(const QByteArray &nativePath) : m_target(nativePath) {}

SafeFileWriter SafeFileWriter::forPath(const QString &path) { return SafeFileWriter(QFile::encodeName(path)); }

SafeFileWriter::SafeFileWriter(SafeFileWriter &&other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)), m_fd(other.m_fd),
      m_slot(other.m_slot), m_committed(other.m_committed), m_device(std::move(other.m_device))
{
    other.m_fd = -1;
    other.m_slot = -1;
    other.m_temporary.clear();
}

SafeFileWriter::~SafeFileWriter() { discard(); }

QString SafeFileWriter::path() const { return describeTarget(m_target); }

QString SafeFileWriter::temporaryPath() const { return QFile::decodeName(m_temporary); }

FileWriteError SafeFileWriter::failure(const QString &reason) const
{
    return FileWriteError(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(path(), reason), path());
}

void SafeFileWriter::rethrowForTarget(const ModuleError &e)
{
    const QString reason = device().errorString();
    if (reason != QIODevice::tr("Unknown error"))
        throw failure(reason);
    if (e.message().contains(temporaryPath())) {
        QString message = e.message();
        message.replace(temporaryPath(), path());
        throw FileWriteError(message, path());
    }
    throw;
}

QString SafeFileWriter::reasonOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case ENOSPC:
        return QStringLiteral("não há espaço livre no disco");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("a cota de disco do usuário se esgotou");
#endif
    case EROFS:
        return QStringLiteral("o sistema de arquivos só permite leitura");
    case ENOENT:
        return QStringLiteral("a pasta não existe");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case EISDIR:
        return QStringLiteral("o caminho é uma pasta");
    case ENAMETOOLONG:
        return QStringLiteral("o nome é longo demais");
    case ELOOP:
        return QStringLiteral("o caminho passa por links simbólicos demais");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no disco");
    case EFBIG:
        return QStringLiteral("o arquivo passa do tamanho máximo permitido");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("há arquivos abertos demais");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("o arquivo está em uso");
    case EXDEV:
        return QStringLiteral("o arquivo temporário ficou em outro sistema de arquivos");
    case ENOMEM:
        return QStringLiteral("memória insuficiente");
    case EINVAL:
        return QStringLiteral("o sistema de arquivos não aceita a operação");
    default:
        return QStringLiteral("erro %1 do sistema").arg(error);
    }
}

void SafeFileWriter::fail(int error, const QString &what)
{
    discard();
    QString reason = reasonOf(error);
    if (!what.isEmpty())
        reason = what + QStringLiteral(" (") + reason + QLatin1Char(')');
    throw failure(reason);
}

void SafeFileWriter::open()
{
    if (m_fd >= 0 || m_committed)
        return;
    if (m_target.isEmpty())
        throw FileWriteError(QStringLiteral("Não foi possível gravar o arquivo: o nome está vazio."), QString());
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : m_target.left(slash + 1);
    const QByteArray name = m_target.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        throw failure(QStringLiteral("o caminho é uma pasta"));

    struct stat st;
    if (::lstat(m_target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            throw failure(QStringLiteral("o caminho é um link simbólico, e um link nunca é seguido"));
        if (S_ISDIR(st.st_mode))
            throw failure(QStringLiteral("o caminho é uma pasta"));
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            throw failure(QStringLiteral("o caminho é um dispositivo"));
        if (S_ISFIFO(st.st_mode))
            throw failure(QStringLiteral("o caminho é um FIFO (pipe nomeado)"));
        if (S_ISSOCK(st.st_mode))
            throw failure(QStringLiteral("o caminho é um socket"));
        if (!S_ISREG(st.st_mode))
            throw failure(QStringLiteral("o caminho não é um arquivo comum"));
        if (st.st_uid != ::geteuid())
            throw failure(QStringLiteral("o arquivo existente pertence a outro usuário"));
    } else if (errno != ENOENT) {
        fail(errno);
    }

    // A hidden name beside the target, so the rename stays on its file system.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray suffix(8, '\0');
        for (char &c : suffix)
            c = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
        QByteArray temporary = folder + '.' + name + '.' + suffix + ".tmp";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = std::move(temporary);
            m_slot = recordPending(m_temporary);
            m_device = std::make_unique<Device>(m_fd);
            return;
        }
        if (errno == ENAMETOOLONG && name.size() > 40) {
            // A long name leaves no room for the suffix: a shorter hidden name.
            const QByteArray shortName = folder + ".consumo." + suffix + ".tmp";
            const int fd2 = ::open(shortName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd2 >= 0) {
                m_fd = fd2;
                m_temporary = shortName;
                m_slot = recordPending(m_temporary);
                m_device = std::make_unique<Device>(m_fd);
                return;
            }
        }
        if (errno != EEXIST)
            fail(errno);
    }
    fail(EEXIST, QStringLiteral("não foi possível criar um arquivo temporário na pasta"));
}

QIODevice &SafeFileWriter::device()
{
    if (!m_device)
        open();
    return *m_device;
}

qint64 SafeFileWriter::temporarySize() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return qint64(st.st_size);
}

void SafeFileWriter::commit()
{
    if (m_committed)
        return;
    if (m_fd < 0)
        throw failure(QStringLiteral("o arquivo não foi aberto"));
    if (m_device && m_device->error() != 0)
        fail(m_device->error());
    if (::fsync(m_fd) != 0)
        fail(errno);
    // A library wrote by name: the name must still be the file created here.
    struct stat mine;
    struct stat named;
    if (::fstat(m_fd, &mine) != 0 || ::lstat(m_temporary.constData(), &named) != 0 || !S_ISREG(named.st_mode)
        || mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
        discard();
        throw failure(QStringLiteral("o arquivo temporário foi trocado ou removido durante a gravação"));
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(m_temporary.constData());
        forgetPending(m_slot);
        m_slot = -1;
        m_temporary.clear();
        throw failure(reasonOf(error));
    }
    // The path as given: a link or a file planted since open() is replaced,
    // never followed; a folder there makes the rename fail.
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(errno);
    forgetPending(m_slot);
    m_slot = -1;
    m_temporary.clear();
    m_device.reset();
    m_committed = true;
    // The new name on disk too; a folder that cannot be synced is no failure.
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : (slash == 0 ? QByteArrayLiteral("/") : m_target.left(slash));
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void SafeFileWriter::cancel() { discard(); }

void SafeFileWriter::discard() noexcept
{
    m_device.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
    forgetPending(m_slot);
    m_slot = -1;
}

void SafeFileWriter::removeTemporaryFilesFromSignal() noexcept
{
    for (PendingFile &p : g_pending) {
        if (p.used.load())
            ::unlink(p.path);
    }
}

} // namespace consumo
