/*
 * Chooses between windows and standard error from the application object and the Qt platform name;
 * a process-wide flag overrides the platform name, but not the need for a QApplication.
 */
#include "base/DisplayCheck.h"

#include <QApplication>
#include <cstdio>

namespace consumo {

namespace {
bool s_anyPlatform = false;
}

bool DisplayCheck::canShowWindows()
{
    // The cast also yields null when no application object exists.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    if (s_anyPlatform)
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void DisplayCheck::setWindowsOnAnyPlatform(bool on) { s_anyPlatform = on; }

void DisplayCheck::writeToStandardError(const QString &text)
{
    QByteArray bytes = text.toLocal8Bit();
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace consumo
