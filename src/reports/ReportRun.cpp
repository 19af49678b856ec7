/*
 * Takes a filter through to a printable report: the statements and layouts are loaded once, then a
 * run checks the filter, stages the cost objects, writes the captions, chooses a layout and binds
 * its statement. stageAndBind() holds that common part, prepare() adds the opening, and execute()
 * adds the output and the closing. Warehouse, family and group codes are bound apart from the
 * other parameters, from the filter as it stands when the statement opens. Stage and choice are
 * kept in members between the steps, so the stage has to be filled before bind() reads it.
 */
#include "reports/ReportRun.h"

#include "data/ServerRoutines.h"
#include "engine/Report.h"
#include "base/ModuleError.h"
#include "reports/CompanyList.h"
#include "reports/ReportCaptions.h"
#include "reports/ReportLayoutLabels.h"
#include "reports/ReportStop.h"
#include "reports/sql/ReportStatements.h"

namespace consumo {

// The pipelines are built on the two report queries, which the class declares before them; members
// are initialised in declaration order, so that order has to stay.
ReportRun::ReportRun(Sources sources)
    : m_sources(std::move(sources)), m_pipeline1(m_relatorio), m_pipeline2(m_relatorioObjetoCusto)
{
    // Refused here because later steps call the filter source without testing it. The other two
    // sources are optional and are tested where they are used.
    if (!m_sources.filter)
        throw ModuleError(QStringLiteral("O relatório precisa de um filtro."));
    // The summary texts are kept as loaded; a run puts them back after a
    // detailed one.
    m_sqlOriginalRelatorio = reportStatement(QStringLiteral("Q_Relatorio"));
    m_sqlOriginalRelatorioObjetoCusto = reportStatement(QStringLiteral("Q_RelatorioObjetoCusto"));
    m_sqlRelatorioDetalhe = reportStatement(QStringLiteral("Q_RelatorioDetalhe"));
    m_sqlRelatorioObjetoCustoDetalhe = reportStatement(QStringLiteral("Q_RelatorioObjetoCustoDetalhe"));
    m_relatorio.setSql(m_sqlOriginalRelatorio);
    m_relatorioObjetoCusto.setSql(m_sqlOriginalRelatorioObjetoCusto);
    m_validaObjetoCusto.setSql(reportStatement(QStringLiteral("Q_ValidaObjetoCusto")));
    // bind() leaves out three codes, so an opening through a pipeline gets them from this hook.
    m_pipeline1.setBeforeOpen([this](Query &q) { bindAtOpen(q); });   // Q_RelatorioBeforeOpen
    m_pipeline2.setBeforeOpen([this](Query &q) { bindAtOpen(q); });   // Q_RelatorioObjetoCustoBeforeOpen

    // The handlers below hold each labels entry by reference, so the table behind all() must live
    // as long as the layouts do.
    for (const ReportLayoutLabels &labels : ReportLayoutLabels::all()) {
        auto report = std::make_unique<Report>(Report::fromFile(QStringLiteral(":/layouts/%1.json").arg(labels.layout)));
        // The layout file names its own pipeline; a name other than ppBDEPipeline2 falls to the
        // first one.
        report->setRowSource(report->layout().pipeline == QLatin1String("ppBDEPipeline2") ? &m_pipeline2 : &m_pipeline1);
        report->setBeforePrint([this, &labels](Report &r) { beforePrint(r, labels); });
        if (!labels.commitmentBand.isEmpty()) {
            // The flag is asked for when the band prints, not when the layout is loaded, so a
            // value read later still counts. Without a source it is taken as false.
            report->setBandBeforePrint(labels.commitmentBand, [this, &labels](Report &r) {
                const bool unified = m_sources.planoContaUnificado && m_sources.planoContaUnificado();
                r.setLabelCaption(labels.commitment, ReportCaptions::commitment(unified));
            });
        }
        m_layouts.push_back(std::move(report));
    }
}

ReportRun::~ReportRun() = default;

// Finds a layout by the name it was loaded with. writeCaptions() looks up each labels entry this
// way, so a layout whose own name differs from its entry ends in the exception.
Report &ReportRun::layout(const QString &name)
{
    for (auto &r : m_layouts)
        if (r->name() == name)
            return *r;
    throw ModuleError(QStringLiteral("Relatório %1 desconhecido").arg(name));
}

// True just for a value that reads as the number 1: the text "1" gives true, while null, "0" or a
// text that is no number gives false.
bool ReportRun::readPlanoContaUnificado()
{
    const QVariant v = ValorConfiguracao(QStringLiteral("Plano_contas_unificado"));
    bool ok = false;
    const double n = v.toDouble(&ok);
    return !v.isNull() && ok && n == 1;
}

// The first failing check decides the message. From 10-03 to 09-03 stops on the order of the
// dates, equal dates pass as a period of one day, and a missing date falls through to the second
// check.
void ReportRun::check(const ReportFilter &filter)
{
    // An invalid date is neither earlier nor later: its own check reports it.
    if (filter.firstDay.isValid() && filter.lastDay.isValid() && filter.lastDay < filter.firstDay)
        throw ReportStop(periodOrderMessage());
    if (!filter.firstDay.isValid() || !filter.lastDay.isValid())
        throw ReportStop(periodMessage());
    if (!filter.stock && !filter.directMaterials && !filter.directServices)
        throw ReportStop(itemsMessage());
}

// Both statements are switched together, before the choice between them is made, so neither keeps
// the text of an earlier run.
void ReportRun::setStatementTexts(bool detailed)
{
    m_relatorio.setSql(detailed ? m_sqlRelatorioDetalhe : m_sqlOriginalRelatorio);
    m_relatorioObjetoCusto.setSql(detailed ? m_sqlRelatorioObjetoCustoDetalhe : m_sqlOriginalRelatorioObjetoCusto);
}

// Fills the captions on every layout, since the choice comes later. The texts depend on the filter
// alone and are built once outside the loop.
void ReportRun::writeCaptions(const ReportFilter &filter)
{
    const QString valueBasis = ReportCaptions::valueBasis(filter);
    const QString family = ReportCaptions::code(filter.family);
    const QString group = ReportCaptions::code(filter.group);
    const QString material = ReportCaptions::code(filter.material);
    const QString items = ReportCaptions::items(filter);
    for (const ReportLayoutLabels &labels : ReportLayoutLabels::all()) {
        Report &r = layout(labels.layout);
        r.setLabelCaption(labels.valueBasis, valueBasis);
        r.setLabelCaption(labels.family, family);
        r.setLabelCaption(labels.group, group);
        r.setLabelCaption(labels.material, material);
        r.setLabelCaption(labels.items, items);
    }
}

// Needs m_stage from the same run. Flags travel as the numbers 1 and 0, except incluir_filhos,
// which is the letter S or N.
void ReportRun::bind(Query &q, const ReportFilter &filter, const ReportChoice &choice)
{
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setInteger(filter.company);
    q.paramByName(QStringLiteral("DATA_INICIAL")).setDate(filter.firstDay);
    q.paramByName(QStringLiteral("DATA_FINAL")).setDate(filter.lastDay);
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setInteger(filter.material.value);
    q.paramByName(QStringLiteral("ESTOQUE")).setDouble(filter.stock ? 1 : 0);
    q.paramByName(QStringLiteral("ADMATERIAL")).setDouble(filter.directMaterials ? 1 : 0);
    q.paramByName(QStringLiteral("ADSERVICO")).setDouble(filter.directServices ? 1 : 0);
    q.paramByName(QStringLiteral("incluir_filhos")).setText(filter.includeChildren ? QStringLiteral("S") : QStringLiteral("N"));
    q.paramByName(QStringLiteral("tipo")).setDouble(choice.tipo);
    // This parameter's name comes with the choice, so the chosen statement's text has to contain
    // it.
    q.paramByName(choice.levelSwitch).setDouble(choice.levelSwitchValue);
    q.paramByName(QStringLiteral("exibe_material")).setDouble(choice.exibeMaterial);
    q.paramByName(QStringLiteral("TODOS_OBJ_CUSTO")).setDouble(m_stage.allFlag);
    // Codes already in the scratch list are not sent twice: the parameter is null then, and
    // carries the list as text otherwise.
    if (m_stage.written)
        q.paramByName(QStringLiteral("LISTA_OBJ_CUSTO")).setNull();
    else
        q.paramByName(QStringLiteral("LISTA_OBJ_CUSTO")).setText(listaNumeros(m_stage.codes));
    q.paramByName(QStringLiteral("VALOR")).setInteger(filter.valueBasis);
}

void ReportRun::bindAtOpen(Query &q)
{
    // Read now, not at the start of the run: a layout that reopens the
    // statement takes the fields as they are then.
    const ReportFilter now = m_sources.filter();
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setInteger(now.warehouse.value);
    q.paramByName(QStringLiteral("codigo_familia")).setInteger(now.family.value);
    q.paramByName(QStringLiteral("codigo_grupo")).setInteger(now.group.value);
}

// The order matters: a filter that fails check() stops before any staging, and the stage is
// complete before the captions and bind() use it.
QueryRowSource &ReportRun::stageAndBind(bool mayWrite)
{
    const ReportFilter filter = m_sources.filter();
    setStatementTexts(filter.details);
    check(filter);

    m_validaObjetoCusto.close();
    // Emptied first, so that a staging that throws does not leave the codes of the run before in
    // lastStage().
    m_stage = CostObjectStage();
    // A session that cannot write (a hot standby, a read-only default) gets
    // the codes as a parameter instead of the scratch list.
    const auto session = mayWrite && !SessaoSomenteLeitura() ? CostObjectStaging::Session::Writable
                                                             : CostObjectStaging::Session::ReadOnly;
    m_stage = CostObjectStaging(m_validaObjetoCusto, session).stage(filter.costObjects);

    writeCaptions(filter);

    m_choice = ReportChoice::choose(filter);
    const bool familySide = m_choice.query == QLatin1String("Q_Relatorio");
    QueryRowSource &pipeline = familySide ? m_pipeline1 : m_pipeline2;
    Query &q = pipeline.query();
    // An earlier forward reading may have switched this off on the same pipeline.
    pipeline.setAutoOpen(true);
    // A statement still open from a previous run is closed before it gets new parameters.
    q.close();
    bind(q, filter, m_choice);
    // Written on the chosen layout alone, because the label's name is part of the choice. An empty
    // list gets the caption for all cost objects instead of the staged one.
    layout(m_choice.layout)
        .setLabelCaption(m_choice.costObjectLabel,
                         filter.costObjects.isEmpty() ? ReportCaptions::allCostObjects() : m_stage.caption);
    return pipeline;
}

Report &ReportRun::prepare(Reading reading)
{
    QueryRowSource &pipeline = stageAndBind(true);
    if (reading != Reading::Whole) {
        // Read once by an export or a page stream: never reopened by a layout.
        pipeline.setAutoOpen(false);
        // This reading does not open through the pipeline, so its hook does not run and the three
        // codes are bound by hand, before the statement is handed on.
        bindAtOpen(pipeline.query());
        m_forwardRows.setStatement(pipeline.query());
        if (reading == Reading::Forward)
            m_forwardRows.open();
    } else {
        pipeline.open();
    }
    return layout(m_choice.layout);
}

// The query comes back closed. The codes bound by hand here are what the hook would bind on
// opening.
Query &ReportRun::bindWithoutWriting()
{
    QueryRowSource &pipeline = stageAndBind(false);
    bindAtOpen(pipeline.query());
    return pipeline.query();
}

// Both dates go in through one arg() call. An invalid date would leave an empty place, but
// execute() asks for the title after the checks have passed.
QString ReportRun::documentTitle(const ReportFilter &filter)
{
    const QString format = QStringLiteral("dd-MM-yyyy");
    return QStringLiteral("Consumo por Objeto de Custo %1 a %2")
        .arg(filter.firstDay.toString(format), filter.lastDay.toString(format));
}

void ReportRun::execute(Destination destination, const Outputs &outputs)
{
    Report &report = prepare();
    report.setTitle(documentTitle(m_sources.filter()));
    try {
        if (destination == Destination::Printer) {
            report.setAllowPrintToFile(true);
            if (outputs.print)
                outputs.print(report);
        } else if (outputs.preview) {
            outputs.preview(report);
        }
    } catch (...) {
        // An output that throws must not leave the statements open; the error then goes on to the
        // caller unchanged.
        close();
        throw;
    }
    close();
}

// Closes both report statements whichever was chosen. The stage and the choice stay, so
// lastStage() and lastChoice() can still be read afterwards.
void ReportRun::close()
{
    m_relatorio.close();
    m_relatorioObjetoCusto.close();
    m_validaObjetoCusto.close();
    m_forwardRows.close();
}

// Runs as a layout starts to print, so the warehouse caption follows the filter of that moment,
// unlike those from writeCaptions().
void ReportRun::beforePrint(Report &report, const ReportLayoutLabels &labels)
{
    // The layout gets a pointer to the company rows, so the list must stay alive while it prints.
    if (m_sources.companies)
        report.setNamedSource(QStringLiteral("ppBDEEmp"), &m_sources.companies->rows(),
                              m_sources.companies->currentRow());
    fetchLogo(report, labels.image);
    report.setLabelCaption(labels.warehouse, ReportCaptions::warehouse(m_sources.filter().warehouse, labels.layout));
    report.setLabelCaption(labels.user, ReportCaptions::user(UsuarioAtual()));
}

void ReportRun::fetchLogo(Report &report, const QString &image)
{
    // Once per image for as long as the run lives; a logo that cannot be had
    // leaves the image empty and is not asked for again.
    if (m_logoTagged.contains(image))
        return;
    // Marked before the fetch, so that an attempt that throws counts as made.
    m_logoTagged.insert(image);
    try {
        if (const std::optional<QImage> logo = LogotipoEmpresa())
            report.setImage(image, *logo);
    } catch (...) {
    }
}

} // namespace consumo
