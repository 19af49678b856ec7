/*
 * Obtains a descriptor for a nameless file and wraps it in a QFile that owns it. O_TMPFILE is
 * tried first; otherwise a file is made in a new private folder and both names are removed while
 * the descriptor stays open. Failures travel from the helper to open() in errno, and open() turns
 * them into a ModuleError.
 */
#include "base/ScratchFile.h"

#include "base/ModuleError.h"
#include "base/SafeFileWriter.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace consumo {

namespace {

int unnamedFile(const QByteArray &folder)
{
#ifdef O_TMPFILE
    const int unnamed = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three errors are how a system without O_TMPFILE answers, so they lead to the folder
    // method. Any other result, descriptor or failure, is final and leaves errno untouched.
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return unnamed;
#endif
    // A private folder, the file in it, then neither has a name.
    QByteArray privateFolder = folder + "/consumo-XXXXXX";
    if (!::mkdtemp(privateFolder.data()))
        return -1;
    const QByteArray name = privateFolder + "/arquivo";
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // unlink and rmdir may overwrite errno, and the caller builds its message from it.
    const int error = errno;
    ::unlink(name.constData());
    ::rmdir(privateFolder.constData());
    errno = error;
    return fd;
}

} // namespace

std::unique_ptr<QFile> ScratchFile::open()
{
    const QString folder = QDir::tempPath();
    const int fd = unnamedFile(QFile::encodeName(folder));
    if (fd < 0)
        throw ModuleError(QStringLiteral("Não foi possível criar um arquivo temporário em %1: %2.")
                              .arg(folder, SafeFileWriter::reasonOf(errno)));
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ModuleError(QStringLiteral("Não foi possível criar um arquivo temporário em %1: %2.")
                              .arg(folder, file->errorString()));
    }
    return file;
}

} // namespace consumo
