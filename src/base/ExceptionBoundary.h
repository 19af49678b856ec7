#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace consumo {

// The one place where exceptions stop. Every event handler of a module window,
// and every exported entry point, runs its body through run(): a SilentAbort is
// swallowed, anything else goes to the installed handler (the module installs
// its error dialog at DBSync; until then a plain message box shows it).
// Nothing escapes into Qt's event loop or into the host.
class ExceptionBoundary {
public:
    using Handler = std::function<void(const QString &message)>;

    // Installs the module's handler; an empty handler restores the default box.
    static void setHandler(Handler handler);
    static bool hasHandler();

    // Runs fn; returns false when it ended with an exception (shown or silent).
    static bool run(const std::function<void()> &fn) noexcept;

    // Hands one exception to the handler; never throws.
    static void report(const std::exception &e) noexcept;
    static void reportMessage(const QString &message) noexcept;
};

namespace detail {
// Like Qt, a slot may take fewer arguments than the signal. A template of its
// own, so the call that is not taken is never checked.
template <typename Functor, typename... Args>
void invokeSlot(Functor &f, Args &&...args)
{
    if constexpr (std::is_invocable_v<Functor &, Args...>)
        f(std::forward<Args>(args)...);
    else
        f();
}
} // namespace detail

// connect() whose slot runs behind the boundary.
template <typename Sender, typename Signal, typename Functor>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, QObject *context,
                                       Functor functor)
{
    return QObject::connect(sender, signal, context,
                            [f = std::move(functor)](auto &&...args) mutable {
                                ExceptionBoundary::run([&] {
                                    detail::invokeSlot(f, std::forward<decltype(args)>(args)...);
                                });
                            });
}

} // namespace consumo
