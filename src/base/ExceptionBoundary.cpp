/*
 * Turns exceptions from a callback into a false result and, except for SilentAbort, a message.
 * run() hands a caught std::exception to report(), which extracts its text; reportMessage() then
 * gives the text to the installed handler or, without one, to a plain box. The handler and the
 * reporting flag are shared by the whole process.
 */
#include "base/ExceptionBoundary.h"

#include "base/MessageBoxes.h"
#include "base/ModuleError.h"
#include "base/SilentAbort.h"

namespace consumo {

namespace {
ExceptionBoundary::Handler &installedHandler()
{
    // Built on first use, so it exists even if setHandler() is called during static
    // initialisation.
    static ExceptionBoundary::Handler handler;
    return handler;
}

// True while the handler runs; a message reported from inside it then goes to defaultDisplay().
bool s_reporting = false;

void defaultDisplay(const QString &message)
{
    MessageBoxes::show(QMessageBox::Critical, nullptr, QString(), message);
}
} // namespace

QString exceptionMessage(const std::exception &e)
{
    // ModuleError already holds Qt text; other exceptions hold bytes, read here as UTF-8.
    if (auto *me = dynamic_cast<const ModuleError *>(&e))
        return me->message();
    return QString::fromUtf8(e.what());
}

void ExceptionBoundary::setHandler(Handler handler) { installedHandler() = std::move(handler); }

bool ExceptionBoundary::hasHandler() { return static_cast<bool>(installedHandler()); }

bool ExceptionBoundary::run(const std::function<void()> &fn) noexcept
{
    try {
        fn();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        report(e);
        return false;
    } catch (...) {
        reportMessage(QStringLiteral("Erro desconhecido."));
        return false;
    }
}

void ExceptionBoundary::report(const std::exception &e) noexcept
{
    if (dynamic_cast<const SilentAbort *>(&e))
        return;
    try {
        reportMessage(exceptionMessage(e));
    } catch (...) {
    }
}

void ExceptionBoundary::reportMessage(const QString &message) noexcept
{
    try {
        // The handler itself may fail (its own query, a lost connection); that
        // failure is shown plainly instead of recursing into the handler.
        if (installedHandler() && !s_reporting) {
            s_reporting = true;
            try {
                installedHandler()(message);
            } catch (const SilentAbort &) {
            } catch (const std::exception &inner) {
                // Cleared before the box opens: its event loop can run other slots, whose errors
                // should reach the handler again.
                s_reporting = false;
                defaultDisplay(message + QStringLiteral("\n\n") + exceptionMessage(inner));
                return;
            }
            s_reporting = false;
            return;
        }
        defaultDisplay(message);
    } catch (...) {
        s_reporting = false;
    }
}

} // namespace consumo
