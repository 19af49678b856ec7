#pragma once

#include <QDateTime>
#include <QPointer>
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QTranslator;
struct pg_conn;
typedef struct pg_conn PGconn;

namespace consumo {

class TDataModule_Library;
class TF_Erro;
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;

// The module's spine: the long-lived objects created at load, what the three
// entry points do with them, and what LibExit frees.
class ReportModule {
public:
    using Clock = std::function<QDateTime()>;
    using FormFactory = std::function<QDialog *()>;

    // programFolder: where the controls' translation file is looked for
    // (empty: the host program's folder).
    explicit ReportModule(const QString &programFolder = QString());
    ~ReportModule();
    ReportModule(const ReportModule &) = delete;
    ReportModule &operator=(const ReportModule &) = delete;

    // The instance the exported entry points use.
    static ReportModule *current();

    void DBSync(PGconn *hostHandle);
    void Ex_F_RConsumoObjetoCusto(bool modal);
    void LibExit();

    // The long-lived objects; null after LibExit.
    TDataModule_Library *dataModule() const { return m_dataModule.get(); }
    TF_PesquisaGlobal *F_PesquisaGlobal() const { return m_pesquisaGlobal.get(); }
    TF_PesquisaGlobal2 *F_PesquisaGlobal2() const { return m_pesquisaGlobal2.get(); }
    TF_PesquisaGlobal5 *F_PesquisaGlobal5() const { return m_pesquisaGlobal5.get(); }
    TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report() const { return m_pesquisaGlobal5Report.get(); }
    TF_Erro *F_Erro() const { return m_erro.get(); }
    int modelessFormCount() const;

    // Seams for tests; the report form factory makes TF_RConsumoObjetoCusto by default.
    void setLocalClock(Clock clock) { m_localClock = std::move(clock); }
    void setServerClock(Clock clock) { m_serverClock = std::move(clock); }
    void setReportFormFactory(FormFactory factory) { m_reportFactory = std::move(factory); }

    // Language from the "LANGUAGE" parameter: missing, empty, not an integer or
    // below 1 all give 1 (Portuguese). A number above the known languages is
    // kept; the dispatcher then keeps its language name.
    static int languageFromParam(const QString &value);

    static QString noDisplayMessage() { return QStringLiteral("O relatório não pode ser aberto: não há tela disponível."); }
    static QString clockWarning() { return QStringLiteral("Data/hora do servidor é muito diferente do computador local."); }

private:
    void AbreRelatorio(QDialog *form, bool modal);

    std::unique_ptr<QTranslator> m_qtTexts;   // Qt's own texts, when the host's language has them
    std::unique_ptr<TF_PesquisaGlobal> m_pesquisaGlobal;
    std::unique_ptr<TF_PesquisaGlobal2> m_pesquisaGlobal2;
    std::unique_ptr<TF_PesquisaGlobal5> m_pesquisaGlobal5;
    std::unique_ptr<TF_PesquisaGlobal5Report> m_pesquisaGlobal5Report;
    std::unique_ptr<TF_Erro> m_erro;
    std::unique_ptr<TDataModule_Library> m_dataModule;
    std::vector<QPointer<QDialog>> m_modelessForms;
    Clock m_localClock;
    Clock m_serverClock;
    FormFactory m_reportFactory;
};

} // namespace consumo
