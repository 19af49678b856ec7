#include "module/ReportModule.h"

#include "data/Query.h"
#include "data/ServerRoutines.h"
#include "data/TDataModule_Library.h"
#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "base/MessageBoxes.h"
#include "base/ModuleError.h"
#include "errors/TF_Erro.h"
#include "module/ClockCheck.h"
#include "base/ModuleFormats.h"
#include "reports/TF_RConsumoObjetoCusto.h"
#include "search/TF_PesquisaGlobal.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMessageBox>

namespace consumo {

namespace {
ReportModule *s_current = nullptr;
}

ReportModule::ReportModule(const QString &programFolder)
{
    // Qt's own texts in the host's language, first: the translation file the
    // data module loads beside the host's program is installed after it and
    // so keeps the last word.
    auto qtTexts = std::make_unique<QTranslator>();
    if (QCoreApplication::instance()
        && qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexts.get());
        m_qtTexts = std::move(qtTexts);
    }
    // Long-lived objects, in their order of creation.
    m_pesquisaGlobal = std::make_unique<TF_PesquisaGlobal>();
    m_pesquisaGlobal2 = std::make_unique<TF_PesquisaGlobal2>();
    m_pesquisaGlobal5 = std::make_unique<TF_PesquisaGlobal5>();
    m_pesquisaGlobal5Report = std::make_unique<TF_PesquisaGlobal5Report>();
    m_erro = std::make_unique<TF_Erro>();
    m_dataModule = std::make_unique<TDataModule_Library>(programFolder);
    setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    m_localClock = [] { return QDateTime::currentDateTime(); };
    m_serverClock = [] { return DataServidor(); };
    m_reportFactory = [this] {
        return new TF_RConsumoObjetoCusto(
            TF_RConsumoObjetoCusto::SearchDialogs{m_pesquisaGlobal5.get(), m_pesquisaGlobal5Report.get()});
    };
    s_current = this;
}

ReportModule::~ReportModule()
{
    LibExit();
    if (s_current == this)
        s_current = nullptr;
}

ReportModule *ReportModule::current() { return s_current; }

int ReportModule::languageFromParam(const QString &value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok && n >= 1 ? n : 1;
}

void ReportModule::DBSync(PGconn *hostHandle)
{
    // LibExit removes the handler before it frees the dialog.
    if (TF_Erro *erro = m_erro.get())
        ExceptionBoundary::setHandler([erro](const QString &message) { erro->Translate(message); });
    if (!m_dataModule)
        throw ModuleError(QStringLiteral("O módulo já foi liberado."));
    if (!hostHandle)
        throw ModuleError(QStringLiteral("Conexão do host inválida."));
    Database &db = m_dataModule->Database1();
    db.close();
    db.attach(hostHandle);
    const QString params = m_dataModule->LeParametrosSessao();
    db.detach();
    db.setParamsText(params);
    db.attach(hostHandle);
    m_dataModule->siLangDispatcher_Main().setActiveLanguage(
        languageFromParam(db.paramValue(QStringLiteral("LANGUAGE"))));
}

void ReportModule::Ex_F_RConsumoObjetoCusto(bool modal)
{
    QDialog *form = m_reportFactory ? m_reportFactory() : nullptr;
    AbreRelatorio(form, modal);
}

void ReportModule::AbreRelatorio(QDialog *form, bool modal)
{
    // Owned from the start, so a failing clock read does not leave it behind.
    std::unique_ptr<QDialog> owned(form);
    const QDateTime server = m_serverClock();
    const QDateTime local = m_localClock();
    if (!modal) {
        if (owned) {
            // Freed when the user closes it; LibExit frees the ones still open.
            QDialog *shown = owned.release();
            std::erase_if(m_modelessForms, [](const QPointer<QDialog> &f) { return f.isNull(); });
            QObject::connect(shown, &QDialog::finished, shown, &QObject::deleteLater);
            m_modelessForms.emplace_back(shown);
            shown->show();
        }
        return;
    }
    if (!DisplayCheck::canShowWindows()) {
        // A modal window here would wait for an answer nobody can give.
        DisplayCheck::writeToStandardError(noDisplayMessage());
        return;
    }
    if (!clocksAgree(server, local)) {
        MessageBoxes::show(QMessageBox::Warning, nullptr, QString(), clockWarning());
        return;
    }
    if (owned)
        owned->exec();
}

int ReportModule::modelessFormCount() const
{
    int n = 0;
    for (const auto &f : m_modelessForms)
        if (f)
            ++n;
    return n;
}

void ReportModule::LibExit()
{
    // The module's code goes away with the library, so every window it made
    // goes now; the host's connection is only detached.
    if (m_qtTexts) {
        QCoreApplication::removeTranslator(m_qtTexts.get());
        m_qtTexts.reset();
    }
    for (auto &f : m_modelessForms)
        delete f.data();
    m_modelessForms.clear();
    m_pesquisaGlobal.reset();
    m_pesquisaGlobal2.reset();
    m_pesquisaGlobal5.reset();
    // The handler goes with the dialog it calls.
    ExceptionBoundary::setHandler({});
    m_erro.reset();
    m_dataModule.reset();
    // The multi-select dialog goes last: its code is unloaded with the
    // library, so nothing of it may outlive LibExit.
    m_pesquisaGlobal5Report.reset();
}

} // namespace consumo
