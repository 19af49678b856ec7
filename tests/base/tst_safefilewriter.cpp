// A file written is complete or not there, never through a link, never onto
// a device, FIFO, socket or folder, never over another user's file; the old
// file stays until the new one is complete; nothing is left behind.
#include "base/SafeFileWriter.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <cstdio>
#include <unistd.h>

using namespace consumo;

namespace {

// Names in the folder, hidden ones included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A file system mounted for one test and unmounted after it.
class Mount {
public:
    bool mount(const QString &options, const QString &folder)
    {
        if (!run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                           QStringLiteral("tmpfs"), folder}))
            return false;
        m_folder = folder;
        return true;
    }
    ~Mount()
    {
        if (!m_folder.isEmpty())
            run(QStringLiteral("umount"), {m_folder});
    }

private:
    QString m_folder;
};

} // namespace

class TestSafeFileWriter : public QObject {
    Q_OBJECT

private slots:
    void hostileTargetIsRefused_data();
    void hostileTargetIsRefused();
    void readOnlyFolderIsRefused();
    void fullFileSystemKeepsTheOldFile();
    void oldFileStaysUntilCommit();
    void newFileHonoursUmask();
    void writesThroughTheTemporaryName();
    void swappedTemporaryNameIsRefused();
    void anotherUserCannotRedirectTheNameALibraryOpens_data();
    void anotherUserCannotRedirectTheNameALibraryOpens();
    void uncommittedFileIsRemoved();
    void signalHandlerRemovesPendingFiles();
    void reasonsAreTranslated_data();
    void reasonsAreTranslated();
};

void TestSafeFileWriter::hostileTargetIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to another user's file") << "link-to-file" << "link simbólico";
    QTest::newRow("link to /dev/full") << "link-to-device" << "link simbólico";
    QTest::newRow("dangling link") << "dangling-link" << "link simbólico";
    QTest::newRow("FIFO") << "fifo" << "FIFO";
    QTest::newRow("folder") << "folder" << "é uma pasta";
    QTest::newRow("name ending in a slash") << "trailing-slash" << "é uma pasta";
    QTest::newRow("device") << "device" << "dispositivo";
    QTest::newRow("missing folder") << "missing-folder" << "a pasta não existe";
    QTest::newRow("another user's file") << "foreign-file" << "pertence a outro usuário";
}

void TestSafeFileWriter::hostileTargetIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString secret = dir.filePath(QStringLiteral("secret"));
    test::writeFileBytes(secret, "do not touch");
    QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0600) == 0);
    QString target = dir.filePath(QStringLiteral("rel.csv"));
    if (kind == QLatin1String("link-to-file")) {
        // Someone else's file: as root, give it away; otherwise it is ours but
        // must stay untouched all the same.
        if (::geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(secret).constData(), 65534, 65534) == 0);
        QVERIFY(QFile::link(secret, target));
    } else if (kind == QLatin1String("link-to-device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
    } else if (kind == QLatin1String("dangling-link")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("planted")), target));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0666) == 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("rel.csv")));
    } else if (kind == QLatin1String("trailing-slash")) {
        target = dir.path() + QLatin1Char('/');
    } else if (kind == QLatin1String("device")) {
        target = QStringLiteral("/dev/null");
    } else if (kind == QLatin1String("missing-folder")) {
        target = dir.filePath(QStringLiteral("missing/rel.csv"));
    } else if (kind == QLatin1String("foreign-file")) {
        if (::geteuid() != 0)
            QSKIP("Giving a file to another user needs root.");
        target = secret;
        QVERIFY(::chown(QFile::encodeName(secret).constData(), 65534, 65534) == 0);
    }
    const QStringList before = entries(dir.path());

    SafeFileWriter writer = SafeFileWriter::forPath(target);
    try {
        writer.open();
        writer.device().write("hostile");
        writer.commit();
        QFAIL("the target was accepted");
    } catch (const FileWriteError &e) {
        QVERIFY2(e.message().contains(target), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        QCOMPARE(e.path(), target);
    }
    QCOMPARE(test::fileBytes(secret), QByteArray("do not touch"));
    QCOMPARE(entries(dir.path()), before);
    if (kind.startsWith(QLatin1String("link")) || kind == QLatin1String("dangling-link"))
        QVERIFY(QFileInfo(target).isSymLink());
    if (kind == QLatin1String("device")) {
        struct stat st;
        QVERIFY(::lstat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
    }
}

void TestSafeFileWriter::readOnlyFolderIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("ro"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ro")));
    QString reason;
    Mount mount;
    if (::geteuid() == 0) {
        // Root writes into any folder whatever its mode: a read-only mount.
        if (!mount.mount(QStringLiteral("ro,size=64k"), folder))
            QSKIP("Mounting a read-only file system is not permitted here.");
        reason = QStringLiteral("só permite leitura");
    } else {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        reason = QStringLiteral("permissão negada");
    }
    const QString target = folder + QStringLiteral("/rel.pdf");
    SafeFileWriter writer = SafeFileWriter::forPath(target);
    try {
        writer.open();
        QFAIL("a read-only folder took a file");
    } catch (const FileWriteError &e) {
        QVERIFY2(e.message().contains(target) && e.message().contains(reason), qPrintable(e.message()));
    }
    QVERIFY(entries(folder).isEmpty());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSafeFileWriter::fullFileSystemKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Mount mount;
    if (!mount.mount(QStringLiteral("size=64k"), dir.path()))
        QSKIP("Mounting a small file system is not permitted here (needs root).");
    const QString target = dir.filePath(QStringLiteral("rel.csv"));
    test::writeFileBytes(target, "old report");

    SafeFileWriter writer = SafeFileWriter::forPath(target);
    writer.open();
    const QByteArray block(16 * 1024, 'x');
    for (int i = 0; i < 16; ++i)
        writer.device().write(block);
    try {
        writer.commit();
        QFAIL("a file larger than the disk was reported written");
    } catch (const FileWriteError &e) {
        QVERIFY2(e.message().contains(target) && e.message().contains(QStringLiteral("não há espaço livre")),
                 qPrintable(e.message()));
    }
    QCOMPARE(test::fileBytes(target), QByteArray("old report"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("rel.csv")});
}

void TestSafeFileWriter::oldFileStaysUntilCommit()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rel.csv"));
    test::writeFileBytes(target, "old");
    SafeFileWriter writer = SafeFileWriter::forPath(target);
    writer.open();
    QCOMPARE(writer.device().write("new content"), qint64(11));
    QCOMPARE(test::fileBytes(target), QByteArray("old"));
    // The temporary file lives in a private folder beside the target: the
    // same file system, and no name anyone else can reach.
    const QStringList beside = entries(dir.path());
    QCOMPARE(beside.size(), 2);
    const QString folder = dir.filePath(beside.first());
    QVERIFY2(beside.first().startsWith(QStringLiteral(".rel.csv.")), qPrintable(beside.first()));
    struct stat st;
    QVERIFY(::lstat(QFile::encodeName(folder).constData(), &st) == 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(entries(folder), QStringList{QStringLiteral("rel.csv")});
    struct stat byName;
    struct stat inFolder;
    QVERIFY(::stat(QFile::encodeName(writer.temporaryPath()).constData(), &byName) == 0);
    QVERIFY(::stat(QFile::encodeName(folder + QStringLiteral("/rel.csv")).constData(), &inFolder) == 0);
    QCOMPARE(byName.st_ino, inFolder.st_ino);
    writer.commit();
    QCOMPARE(test::fileBytes(target), QByteArray("new content"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("rel.csv")});
}

void TestSafeFileWriter::newFileHonoursUmask()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rel.csv"));
    const mode_t old = ::umask(027);
    SafeFileWriter writer = SafeFileWriter::forPath(target);
    writer.open();
    writer.commit();
    ::umask(old);
    struct stat st;
    QVERIFY(::lstat(QFile::encodeName(target).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0640);
}

void TestSafeFileWriter::writesThroughTheTemporaryName()
{
    // A library that opens the file by its name, as a PDF printer does.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatório.pdf"));
    SafeFileWriter writer = SafeFileWriter::forPath(target);
    writer.open();
    {
        QFile byName(writer.temporaryPath());
        QVERIFY(byName.open(QIODevice::WriteOnly));
        byName.write("%PDF");
    }
    QCOMPARE(writer.temporarySize(), qint64(4));
    writer.commit();
    QCOMPARE(test::fileBytes(target), QByteArray("%PDF"));
}

void TestSafeFileWriter::swappedTemporaryNameIsRefused()
{
    // The temporary name replaced by a link while a library writes by name:
    // the link never becomes the target.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rel.pdf"));
    SafeFileWriter writer = SafeFileWriter::forPath(target);
    writer.open();
    QVERIFY(QFile::remove(writer.temporaryPath()));
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), writer.temporaryPath()));
    QVERIFY_THROWS_EXCEPTION(FileWriteError, writer.commit());
    QVERIFY(!QFileInfo::exists(target) && !QFileInfo(target).isSymLink());
}

void TestSafeFileWriter::anotherUserCannotRedirectTheNameALibraryOpens_data()
{
    QTest::addColumn<bool>("commitSucceeds");
    QTest::newRow("library reopens the name, then commit") << true;
    QTest::newRow("library reopens the name, then cancel") << false;
}

void TestSafeFileWriter::anotherUserCannotRedirectTheNameALibraryOpens()
{
    // A root run writes into a folder everyone may write to (not sticky),
    // through a library that reopens its file by name when it closes, as
    // libxlsxwriter does. Another user, between the creation and the reopen,
    // replaces whatever hidden name it finds beside the target (a file or a
    // folder) by a link to a file of root's. Root's file must stay as it was.
    QFETCH(bool, commitSucceeds);
    if (::geteuid() != 0)
        QSKIP("needs root, to act as another user");
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
    const QString shared = base.filePath(QStringLiteral("shared"));
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("shared")));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
    const QString victim = base.filePath(QStringLiteral("victim"));
    test::writeFileBytes(victim, "root's own file");
    const QString target = shared + QStringLiteral("/mes.xlsx");

    SafeFileWriter writer = SafeFileWriter::forPath(target);
    writer.open();
    const QByteArray victimName = QFile::encodeName(victim);
    const QByteArray sharedName = QFile::encodeName(shared);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        int planted = 0;
        for (const QString &entry : entries(QFile::decodeName(sharedName))) {
            if (!entry.startsWith(QLatin1Char('.')))
                continue;
            const QByteArray name = sharedName + '/' + QFile::encodeName(entry);
            struct stat st;
            if (::lstat(name.constData(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                // The folder itself is renamed away and a folder of the
                // attacker's takes its name, with links inside.
                if (::rename(name.constData(), (name + ".away").constData()) != 0 || ::mkdir(name.constData(), 0777) != 0)
                    continue;
                for (const char *inside : {"mes.xlsx", "saida"})
                    planted += ::symlink(victimName.constData(), (name + '/' + inside).constData()) == 0;
            } else if (::unlink(name.constData()) == 0) {
                planted += ::symlink(victimName.constData(), name.constData()) == 0;
            }
        }
        ::_exit(planted > 0 ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) != 2);

    // The library reopens its file by the name it was given.
    if (std::FILE *f = std::fopen(QFile::encodeName(writer.temporaryPath()).constData(), "wb")) {
        std::fputs("workbook", f);
        std::fclose(f);
    }
    if (commitSucceeds) {
        writer.commit();
        QCOMPARE(test::fileBytes(target), QByteArray("workbook"));
    } else {
        writer.cancel();
        QVERIFY(!QFileInfo::exists(target));
    }
    QCOMPARE(test::fileBytes(victim), QByteArray("root's own file"));
}

void TestSafeFileWriter::uncommittedFileIsRemoved()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rel.xlsx"));
    {
        SafeFileWriter writer = SafeFileWriter::forPath(target);
        writer.open();
        writer.device().write("partial");
        QCOMPARE(entries(dir.path()).size(), 1);
    }
    QVERIFY(entries(dir.path()).isEmpty());
}

void TestSafeFileWriter::signalHandlerRemovesPendingFiles()
{
    QTemporaryDir dir;
    SafeFileWriter first = SafeFileWriter::forPath(dir.filePath(QStringLiteral("a.csv")));
    SafeFileWriter second = SafeFileWriter::forPath(dir.filePath(QStringLiteral("b.pdf")));
    first.open();
    second.open();
    QCOMPARE(entries(dir.path()).size(), 2);
    SafeFileWriter::removeTemporaryFilesFromSignal();
    QVERIFY(entries(dir.path()).isEmpty());
}

void TestSafeFileWriter::reasonsAreTranslated_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("permission") << int(EACCES) << "permissão negada";
    QTest::newRow("no space") << int(ENOSPC) << "não há espaço livre no disco";
    QTest::newRow("quota") << int(EDQUOT) << "a cota de disco do usuário se esgotou";
    QTest::newRow("read-only") << int(EROFS) << "o sistema de arquivos só permite leitura";
    QTest::newRow("missing folder") << int(ENOENT) << "a pasta não existe";
    QTest::newRow("input/output") << int(EIO) << "erro de leitura ou gravação no disco";
}

void TestSafeFileWriter::reasonsAreTranslated()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    QCOMPARE(SafeFileWriter::reasonOf(error), reason);
}

QTEST_GUILESS_MAIN(TestSafeFileWriter)
#include "tst_safefilewriter.moc"
