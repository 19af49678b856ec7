// The three entry points the host calls, with C linkage and the argument
// positions the host passes. The module's long-lived objects are made
// when the first entry point runs, not by a static initializer: the order of
// static initialization across files (resources, Qt's own statics) is not
// defined, and the host's application object may not exist yet while the
// library is being loaded. LibExit frees them. No exception leaves here.

#include "base/ExceptionBoundary.h"
#include "module/ReportModule.h"

#include <QApplication>
#include <memory>

#if defined(_WIN32)
#define CONSUMO_EXPORT __declspec(dllexport)
#else
#define CONSUMO_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// The module's application object: the host's when it has one, else our own.
struct ModuleApplication {
    ModuleApplication()
    {
        if (!QCoreApplication::instance())
            m_own = std::make_unique<QApplication>(m_argc, m_argv);
    }
    int m_argc = 1;
    char m_name[32] = "consumo_objeto_custo";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_own;
};

struct ModuleState {
    ModuleState()
    {
        consumo::ExceptionBoundary::run([this] { module = std::make_unique<consumo::ReportModule>(); });
    }
    ModuleApplication application;
    std::unique_ptr<consumo::ReportModule> module;
};

ModuleState &state()
{
    static ModuleState s;
    return s;
}

} // namespace

extern "C" {

CONSUMO_EXPORT void DBSync(void *, void *handle, void *)
{
    consumo::ExceptionBoundary::run([handle] {
        if (auto *m = state().module.get())
            m->DBSync(static_cast<PGconn *>(handle));
    });
}

CONSUMO_EXPORT void Ex_F_RConsumoObjetoCusto(void *, bool modal)
{
    consumo::ExceptionBoundary::run([modal] {
        if (auto *m = state().module.get())
            m->Ex_F_RConsumoObjetoCusto(modal);
    });
}

CONSUMO_EXPORT void LibExit()
{
    consumo::ExceptionBoundary::run([] {
        if (auto &m = state().module) {
            m->LibExit();
            m.reset();
        }
    });
}

}
