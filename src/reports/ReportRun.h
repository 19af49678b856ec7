#pragma once

#include "data/ForwardQuery.h"
#include "data/Query.h"
#include "reports/CostObjectStaging.h"
#include "rows/QueryRowSource.h"
#include "reports/ReportChoice.h"
#include "reports/ReportFilter.h"

#include <QSet>
#include <functional>
#include <memory>
#include <vector>

namespace consumo {

class CompanyList;
class Report;
struct ReportLayoutLabels;

// The report run without any window: the filter checks, the cost-object
// staging, the choice among the ten layouts, the captions, the binding of every
// parameter, the statement's opening and the hand-over to an output. It owns
// the report statements, the two pipelines and the ten layouts with their print
// handlers, and lives as long as the filter form (or the batch program) using it.
//
// Stops on the user's filter throw ReportStop; database and engine failures
// throw their own errors.
class ReportRun {
public:
    struct Sources {
        // The filter as it stands at this moment: read at the start of a run,
        // again whenever a statement opens and whenever a layout prints.
        std::function<ReportFilter()> filter;
        // Caption of the commitment column: "Conta Contábil" when true.
        std::function<bool()> planoContaUnificado;
        // The company list whose current row the layouts print; may be null.
        const CompanyList *companies = nullptr;
    };
    enum class Destination { Printer, Screen };
    struct Outputs {
        std::function<void(Report &)> print;     // the printer path
        std::function<void(Report &)> preview;   // the preview window
    };

    explicit ReportRun(Sources sources);
    ~ReportRun();
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    // A whole run: prepare(), the chosen layout to the destination's output,
    // then close(). The output is asked for with allowPrintToFile set when printing.
    void execute(Destination destination, const Outputs &outputs);
    // How the chosen statement is opened: whole (the engine pages through it)
    // or forward only (rows read once as they arrive, for an export, through
    // forwardRows()); ForwardLater binds forwardRows() without opening it, for
    // a reader that opens it once the print event's statements have run.
    enum class Reading { Whole, Forward, ForwardLater };
    // Statement texts, checks, staging, captions, choice and binding; opens
    // the chosen statement and returns its layout.
    Report &prepare(Reading reading = Reading::Whole);
    // Everything prepare() does but opening: the chosen statement with every
    // parameter bound as it would be sent. The cost-object list is validated
    // and bound as a parameter, as on a session that cannot write, so nothing
    // is written to the database.
    Query &bindWithoutWriting();
    // Closes the three statements and the forward reading.
    void close();

    // The checks of the period and the items, in their order.
    static void check(const ReportFilter &filter);
    static bool readPlanoContaUnificado();

    Report &layout(const QString &name);
    Query &Q_Relatorio() { return m_relatorio; }
    Query &Q_RelatorioObjetoCusto() { return m_relatorioObjetoCusto; }
    Query &Q_ValidaObjetoCusto() { return m_validaObjetoCusto; }
    // The chosen statement as prepare(Reading::Forward) opened it.
    ForwardQuery &forwardRows() { return m_forwardRows; }
    QueryRowSource &ppBDEPipeline1() { return m_pipeline1; }
    QueryRowSource &ppBDEPipeline2() { return m_pipeline2; }
    // The summary texts as loaded, put back whenever details are off.
    const QString &SqlOriginalRelatorio() const { return m_sqlOriginalRelatorio; }
    const QString &SqlOriginalRelatorioObjetoCusto() const { return m_sqlOriginalRelatorioObjetoCusto; }
    // What the last run that got that far chose and staged.
    const ReportChoice &lastChoice() const { return m_choice; }
    const CostObjectStage &lastStage() const { return m_stage; }

    // The document's title: the report's name and period, written so that it
    // can also name a file ("Consumo por Objeto de Custo 01-03-2026 a 31-03-2026").
    static QString documentTitle(const ReportFilter &filter);

    static QString periodOrderMessage() { return QStringLiteral("Data Inicial não pode ser maior que Data Final!"); }
    static QString periodMessage() { return QStringLiteral("Período não informado corretamente!"); }
    static QString itemsMessage() { return QStringLiteral("Selecione pelo menos um Item!"); }

private:
    void setStatementTexts(bool detailed);
    void writeCaptions(const ReportFilter &filter);
    void bind(Query &q, const ReportFilter &filter, const ReportChoice &choice);
    void bindAtOpen(Query &q);
    // prepare()'s steps up to the binding; the list goes to the scratch list
    // only when mayWrite and the session can write.
    QueryRowSource &stageAndBind(bool mayWrite);
    void beforePrint(Report &report, const ReportLayoutLabels &labels);
    void fetchLogo(Report &report, const QString &image);

    Sources m_sources;
    Query m_relatorio;
    Query m_relatorioObjetoCusto;
    Query m_validaObjetoCusto;
    ForwardQuery m_forwardRows;
    QString m_sqlOriginalRelatorio;
    QString m_sqlOriginalRelatorioObjetoCusto;
    QString m_sqlRelatorioDetalhe;
    QString m_sqlRelatorioObjetoCustoDetalhe;
    QueryRowSource m_pipeline1;
    QueryRowSource m_pipeline2;
    std::vector<std::unique_ptr<Report>> m_layouts;
    QSet<QString> m_logoTagged;   // images that asked for the logo once already
    ReportChoice m_choice;
    CostObjectStage m_stage;
};

} // namespace consumo
