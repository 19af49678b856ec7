/*
 * Reads and writes test files and runs outside programs, recording a failed write or run as a
 * failed check in the current test.
 */
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace consumo::test {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure this returns from the helper only; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to two minutes; also false when the program could not be started.
    if (!process.waitForFinished(120000)) {
        QTest::qFail(qPrintable(program + QStringLiteral(" did not finish")), __FILE__, __LINE__);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QTest::qFail(qPrintable(program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    return process.readAllStandardOutput();
}

QString pdfText(const QString &path)
{
    // The final "-" sends the text to standard output, which runTool returns.
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                                    QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
}

} // namespace consumo::test
