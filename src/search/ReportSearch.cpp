/*
 * Builds and runs the filter search over a caller's statement and hands back the chosen values.
 * prepare() comes first: it opens the base statement and works out the layout, which search(),
 * markRow() and collect() then rely on. Each search rebuilds the statement lines from the base,
 * puts in the filter and activity condition, and reopens. Marks live in the model and are read
 * back by collect().
 */
#include "search/ReportSearch.h"

#include "base/ModuleError.h"
#include "search/SearchReload.h"
#include "search/SearchStatement.h"
#include "search/SearchValueText.h"

namespace consumo {

ReportSearch::ReportSearch() : m_query(QStringLiteral("Data_Base")), m_model(m_query)
{
    m_model.setCentredHeaders(true);
}

void ReportSearch::LimpaParametros() { parametrosPesquisa = TParametrosPesquisa(); }

// Starts again from the base statement, so a new search replaces the last filter instead of adding
// to it. The flag and value are reset with it, to match lines that have no filter yet.
void ReportSearch::montaConsulta()
{
    m_lines = SearchStatement::base(SearchStatement::Envelope::Relatorio, parametrosPesquisa.Sql);
    m_filtered = false;
    m_value = QVariant();
}

void ReportSearch::reopen() { SearchReload::reopen(m_query, m_model, m_lines, m_filtered, m_value); }

void ReportSearch::close() { SearchReload::close(m_query, m_model); }

ReportSearch::Layout ReportSearch::prepare()
{
    TParametrosPesquisa &p = parametrosPesquisa;
    Layout l;
    l.multiple = p.utilizaMultiplasSelecao;
    // The detected name is stored in the parameters, so activityColumnName() finds it in later
    // searches.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    l.activityShown = !p.nomeCampoAtivo.isEmpty();

    montaConsulta();
    reopen();

    // Grid positions take statement columns by position: the check box takes
    // SEL in multi-selection mode, and the activity column lands past the
    // display columns, on a hidden position.
    QVector<int> positions(kPositions, -1);
    if (l.activityShown)
        positions[grdAtivo] = m_query.fieldIndex(p.nomeCampoAtivo);
    QStringList names;
    int activityEntry = -1;
    int selEntry = -1;
    for (int c = 0; c < m_query.fieldCount(); ++c) {
        const QString name = m_query.fieldName(c);
        names.append(name);
        // Without multi-selection position 0 stays free for the check box, so the columns start at
        // 1. That leaves room for 10 statement columns, against 11 when SEL takes position 0.
        const int position = l.multiple ? c : c + 1;
        if (position >= kPositions)
            throw ModuleError(QStringLiteral("A instrução de pesquisa tem colunas demais para a grade."));
        positions[position] = c;
        if (name.toUpper() == p.nomeCampoAtivo)
            activityEntry = c;
        if (l.multiple && name.toUpper() == QLatin1String("SEL"))
            selEntry = c;
    }
    if (activityEntry >= 0)
        names.removeAt(activityEntry);
    // The activity column is out of the count but SEL is still in it. With SEL, CODIGO, NOME,
    // ATIVO in multi-selection n is 3, so positions 1 and 2 show and ATIVO at 3 stays hidden.
    const int n = int(names.size());
    l.positionShown = QVector<bool>(kPositions, false);
    l.positionShown[grdColunSelecionado] = l.multiple;
    for (int position = 1; position <= 9; ++position)
        l.positionShown[position] = l.multiple ? position <= n - 1 : position <= n;
    l.fittedToContent = n > 3;
    // Removing the activity column moved later names down by one: with activity at 1 and SEL at 3,
    // SEL is now at 2.
    if (selEntry >= 0)
        names.removeAt(activityEntry >= 0 && activityEntry < selEntry ? selEntry - 1 : selEntry);
    l.columnNames = names;

    const int defaultField = p.DefaultField.toInt();
    const int defaultOperator = p.DefaultOperator.toInt();
    // The defaults count from 1 and the selections from 0; zero, non-numeric text or a number past
    // the list selects nothing (-1).
    l.columnSelected = defaultField >= 1 && defaultField <= names.size() ? defaultField - 1 : -1;
    l.operatorSelected = defaultOperator >= 1 && defaultOperator <= operators().size() ? defaultOperator - 1 : -1;

    m_model.setPositions(positions);
    m_model.setCheckPosition(l.multiple ? grdColunSelecionado : -1);
    m_model.setActivityPosition(grdAtivo);
    m_model.setActivityColouring(l.activityShown);
    m_layout = l;
    return l;
}

bool ReportSearch::lacksActivityOption(bool ativos, bool inativos) const
{
    return m_layout.activityShown && !ativos && !inativos;
}

QString ReportSearch::activityColumnName() const
{
    // The activity column as the statement spells it; when there is none the
    // name as given, which the server then rejects.
    const int c = m_query.fieldIndex(parametrosPesquisa.nomeCampoAtivo);
    return c >= 0 ? m_query.fieldName(c) : parametrosPesquisa.nomeCampoAtivo;
}

int ReportSearch::search(const QString &column, const QString &operador, const QString &text,
                         SearchCase caseOption, bool ativos, bool inativos)
{
    const QString activityColumn = activityColumnName();
    montaConsulta();
    const SearchComparison filter = SearchFilter::filterLine(column, operador, text, caseOption);
    SearchStatement::replaceFilter(m_lines, filter.text);
    if (m_layout.activityShown) {
        QString condition;
        // Only one option on adds a condition: = 1 for ativos, = 0 for inativos. When both are
        // equal an empty line is appended and rows of either kind come back.
        if (ativos != inativos)
            condition = QStringLiteral(" AND ") + SearchFilter::quoteIdentifier(activityColumn)
                        + (ativos ? QStringLiteral(" = 1 ") : QStringLiteral(" = 0 "));
        m_lines.append(condition);
    }
    m_value = filter.value;
    m_filtered = true;
    reopen();
    // The caller can tell none, one and several apart: 0, 1, or 2 for any larger count.
    return qMin(m_query.rowCount(), 2);
}

void ReportSearch::mark(Marking marking)
{
    switch (marking) {
    case Marking::SelecionarTodos:
        m_model.setAllMarks([](int) { return 1; });
        break;
    case Marking::DesmarcarTodos:
        m_model.setAllMarks([](int) { return 0; });
        break;
    case Marking::InverterSelecao:
        m_model.setAllMarks([](int current) { return current != 0 ? 0 : 1; });
        break;
    }
}

void ReportSearch::markRow(int viewRow)
{
    if (m_layout.multiple)
        m_model.setViewMark(viewRow, 1);
}

void ReportSearch::collect(int currentViewRow, QStringList &list) const
{
    const int resultField = parametrosPesquisa.ResultField.toInt();
    // For ResultField 1 the column is 1 in multi-selection mode, as SEL is at 0, and 0 otherwise.
    const int rows = m_model.resultRowCount();
    // In multi-selection mode the result column is counted after SEL.
    const int column = m_layout.multiple ? resultField : resultField - 1;
    // An empty result returns before the column check, so a wrong ResultField throws only when
    // there are rows.
    if (rows == 0)
        return;
    if (column < 0 || column >= m_query.fieldCount())
        throw ModuleError(QStringLiteral("A coluna %1 não existe no resultado da pesquisa.").arg(resultField));
    if (!m_layout.multiple) {
        const int row = m_model.sourceRow(currentViewRow);
        if (row >= 0)
            list.append(SearchValueText::of(m_query.value(row, column)));
        return;
    }
    // A lone row is taken whether or not it is marked.
    if (rows == 1) {
        list.append(SearchValueText::of(m_query.value(0, column)));
        return;
    }
    // Marks and values are both read by source row, so the list follows the query's order, not the
    // order on screen.
    for (int row = 0; row < rows; ++row)
        if (m_model.mark(row) == 1)
            list.append(SearchValueText::of(m_query.value(row, column)));
}

} // namespace consumo
