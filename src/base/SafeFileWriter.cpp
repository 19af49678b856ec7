#include "base/SafeFileWriter.h"

// The one place of the module that talks to the file system in POSIX terms:
// exclusive creation without following links, the descriptor's own errors,
// rename onto the path as given.

#include <QFile>
#include <QIODevice>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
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
    int folderFd = -1;
    char name[NAME_MAX + 1];
    char folder[PATH_MAX + 1];
};
PendingFile g_pending[kSlots];

int recordPending(int folderFd, const QByteArray &name, const QByteArray &folder)
{
    if (name.size() > NAME_MAX || folder.size() > PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        PendingFile &p = g_pending[i];
        if (p.used.load())
            continue;
        p.folderFd = folderFd;
        std::memcpy(p.name, name.constData(), size_t(name.size()) + 1);
        std::memcpy(p.folder, folder.constData(), size_t(folder.size()) + 1);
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

// Empties and removes a private folder of ours, through its descriptor: its
// entries are removed relative to it, and its name only while that name is
// still the folder (it stands in a folder others may write to).
void removeFolder(int folderFd, const QByteArray &folder) noexcept
{
    if (folderFd < 0)
        return;
    const int listFd = ::dup(folderFd);
    if (listFd >= 0) {
        if (DIR *dir = ::fdopendir(listFd)) {
            ::rewinddir(dir);
            while (const dirent *entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlinkat(folderFd, entry->d_name, 0);
            }
            ::closedir(dir);
        } else {
            ::close(listFd);
        }
    }
    struct stat mine;
    struct stat named;
    if (::fstat(folderFd, &mine) == 0 && ::lstat(folder.constData(), &named) == 0 && mine.st_ino == named.st_ino
        && mine.st_dev == named.st_dev)
        ::rmdir(folder.constData());
    ::close(folderFd);
}

// The name a library opens: through the folder's descriptor where the system
// offers it, so that the folder cannot be swapped under the name either.
QByteArray nameThroughDescriptor(int folderFd, const QByteArray &folder, const QByteArray &name)
{
#ifdef __linux__
    const QByteArray viaFd = "/proc/self/fd/" + QByteArray::number(folderFd);
    struct stat mine;
    struct stat named;
    if (::fstat(folderFd, &mine) == 0 && ::stat(viaFd.constData(), &named) == 0 && mine.st_ino == named.st_ino
        && mine.st_dev == named.st_dev)
        return viaFd + '/' + name;
#endif
    return folder + '/' + name;
}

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
    : m_target(std::move(other.m_target)), m_folder(std::move(other.m_folder)), m_name(std::move(other.m_name)),
      m_temporary(std::move(other.m_temporary)), m_folderFd(other.m_folderFd), m_fd(other.m_fd),
      m_slot(other.m_slot), m_committed(other.m_committed), m_device(std::move(other.m_device))
{
    other.m_fd = -1;
    other.m_folderFd = -1;
    other.m_slot = -1;
    other.m_temporary.clear();
    other.m_folder.clear();
    other.m_name.clear();
}

SafeFileWriter::~SafeFileWriter() { discard(); }

QString SafeFileWriter::path() const { return describeTarget(m_target); }

QString SafeFileWriter::temporaryPath() const { return QFile::decodeName(m_temporary); }

QByteArray SafeFileWriter::privateFolder() const
{
    return m_temporary.isEmpty() ? QByteArray() : m_temporary.left(m_temporary.size() - m_name.size() - 1);
}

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

void SafeFileWriter::checkTarget() const
{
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
        throw failure(reasonOf(errno));
    }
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

    checkTarget();

    // A private folder (mode 0700, ours) beside the target, so the rename
    // stays on its file system, with the file inside it. A library that opens
    // the file by its name (libxlsxwriter when it closes the workbook) gets a
    // name that goes through the folder's descriptor: nobody else can replace
    // it, even when the target's folder is writable by everyone.
    QByteArray created = folder + '.' + name + ".XXXXXX";
    if (!::mkdtemp(created.data())) {
        if (errno != ENAMETOOLONG)
            fail(errno);
        // A long name leaves no room for the suffix: a shorter hidden name.
        created = folder + ".consumo.XXXXXX";
        if (!::mkdtemp(created.data()))
            fail(errno);
    }
    const int folderFd = ::open(created.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat made;
    if (folderFd < 0 || ::fstat(folderFd, &made) != 0 || made.st_uid != ::geteuid() || (made.st_mode & 077) != 0) {
        // Someone put another folder in its place between its creation and here.
        if (folderFd >= 0)
            ::close(folderFd);
        throw failure(QStringLiteral("a pasta temporária foi trocada durante a gravação"));
    }
    m_folderFd = folderFd;
    m_folder = created;
    QByteArray inside = name;
    int fd = ::openat(m_folderFd, inside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENAMETOOLONG) {
        inside = "saida";
        fd = ::openat(m_folderFd, inside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (fd < 0)
        fail(errno);
    m_fd = fd;
    m_name = inside;
    m_temporary = nameThroughDescriptor(m_folderFd, m_folder, m_name);
    m_slot = recordPending(m_folderFd, m_name, m_folder);
    m_device = std::make_unique<Device>(m_fd);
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
    if (::fstat(m_fd, &mine) != 0 || ::fstatat(m_folderFd, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(named.st_mode)
        || mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
        discard();
        throw failure(QStringLiteral("o arquivo temporário foi trocado ou removido durante a gravação"));
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        discard();
        throw failure(reasonOf(error));
    }
    // The path as given: a link or a file planted since open() is replaced,
    // never followed; a folder there makes the rename fail.
    if (::renameat(m_folderFd, m_name.constData(), AT_FDCWD, m_target.constData()) != 0)
        fail(errno);
    m_temporary.clear();
    m_name.clear();
    m_device.reset();
    forgetPending(m_slot);
    removeFolder(m_folderFd, m_folder);
    m_folderFd = -1;
    m_folder.clear();
    m_slot = -1;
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
    forgetPending(m_slot);
    m_slot = -1;
    removeFolder(m_folderFd, m_folder);
    m_folderFd = -1;
    m_folder.clear();
    m_temporary.clear();
    m_name.clear();
}

void SafeFileWriter::removeTemporaryFilesFromSignal() noexcept
{
    for (PendingFile &p : g_pending) {
        if (p.used.load()) {
            ::unlinkat(p.folderFd, p.name, 0);
            ::rmdir(p.folder);
        }
    }
}

} // namespace consumo
