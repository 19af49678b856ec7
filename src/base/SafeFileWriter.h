#pragma once

#include "base/FileWriteError.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

namespace consumo {

// Writes a file so that it is complete or not there. The target is named by
// its bytes, used as given (never resolved, cleaned or re-encoded). open()
// refuses a target that is a symbolic link, a folder, a device, a FIFO or a
// socket, or a file of another user, and creates a private folder (mode 0700)
// beside it with a new temporary file inside (never through a link). The
// content goes into that file, through device() or, for libraries that write
// by file name, through temporaryPath(): nobody else can replace that name.
// commit() checks that every write, the flush to disk and the close
// succeeded, and renames the temporary file onto the target; until then an
// existing target stays as it was. On any failure, and when destroyed
// uncommitted, the temporary file and its folder are removed. Every failure
// throws one FileWriteError.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const QByteArray &nativePath);
    // A path typed in the user interface, in the file system's encoding.
    static SafeFileWriter forPath(const QString &path);
    ~SafeFileWriter();
    SafeFileWriter(SafeFileWriter &&other) noexcept;
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(SafeFileWriter &&) = delete;

    // The target as it is shown in messages.
    QString path() const;
    const QByteArray &nativePath() const { return m_target; }

    // Throws FileWriteError for a target that is a link, a folder, a device,
    // a FIFO, a socket or another user's file, creating nothing: for a dialog
    // to refuse a name before anything opens it.
    void checkTarget() const;
    // Checks the target and creates the temporary file.
    void open();
    // The open temporary file, unbuffered; a failed write is remembered and
    // reported by commit().
    QIODevice &device();
    // The temporary file's name, for libraries that open files by name. What
    // they write is checked by commit() for the flush and the close only:
    // their own write failures are theirs to report.
    QString temporaryPath() const;
    // The private folder that holds the temporary file, for a library's own
    // scratch files, named through its descriptor where the system can;
    // removed with everything in it.
    QByteArray privateFolder() const;
    const QByteArray &temporaryNativePath() const { return m_temporary; }
    // Size of the temporary file as it is now on disk.
    qint64 temporarySize() const;

    // Puts the file in place. Throws FileWriteError (and removes the
    // temporary file) when anything failed.
    void commit();
    // Removes the temporary file; the target stays as it was.
    void cancel();

    // A message naming the target and the reason, as every failure here says it.
    FileWriteError failure(const QString &reason) const;
    // A writer's failure while writing into the device, told of the target:
    // the reason the device met, or the writer's message with the temporary
    // file's name put back to the target's. Other failures go on as they are.
    [[noreturn]] void rethrowForTarget(const ModuleError &e);
    // The reason an errno value stands for, in Portuguese.
    static QString reasonOf(int error);

    // From a signal handler: removes every temporary file not yet committed,
    // and its private folder. Async-signal-safe.
    static void removeTemporaryFilesFromSignal() noexcept;

private:
    class Device;
    [[noreturn]] void fail(int error, const QString &what = {});
    void discard() noexcept;

    QByteArray m_target;
    QByteArray m_folder;      // the private folder, by name
    QByteArray m_name;        // the temporary file's name inside it
    QByteArray m_temporary;   // the name libraries are given
    int m_folderFd = -1;
    int m_fd = -1;
    int m_slot = -1;
    bool m_committed = false;
    std::unique_ptr<Device> m_device;
};

} // namespace consumo
