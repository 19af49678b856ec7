#include "search/SingleSearch.h"

#include "base/ModuleError.h"
#include "search/SearchReload.h"
#include "search/SearchStatement.h"

namespace consumo {

SingleSearch::SingleSearch(Generation generation)
    : m_generation(generation), m_query(QStringLiteral("Data_Base")), m_model(m_query)
{
}

QStringList SingleSearch::operators() const
{
    return m_generation == Generation::Quinta ? SearchFilter::operatorsStartingWithIniciado()
                                              : SearchFilter::operatorsStartingWithContendo();
}

void SingleSearch::open(const QString &sql, const QString &orderField)
{
    m_lines = SearchStatement::base(SearchStatement::Envelope::Global, sql);
    m_filtered = false;
    m_value = QVariant();
    if (m_generation == Generation::Quinta && !orderField.trimmed().isEmpty())
        SearchStatement::replaceSort(m_lines, SearchStatement::sortLine(orderField.trimmed()));
    reopen();
}

void SingleSearch::close() { SearchReload::close(m_query, m_model); }

void SingleSearch::reopen() { SearchReload::reopen(m_query, m_model, m_lines, m_filtered, m_value); }

SearchColumnList SingleSearch::columnList(int defaultField) const
{
    return SearchColumnList::build(m_query.fieldNames(), defaultField, m_generation == Generation::Quinta);
}

QVector<int> SingleSearch::hiddenPositions() const
{
    QVector<int> hidden;
    if (m_generation != Generation::Quinta)
        return hidden;
    for (int c = 0; c < m_query.fieldCount(); ++c)
        if (SearchColumnList::isRowIdName(m_query.fieldName(c)))
            hidden.append(c);
    return hidden;
}

int SingleSearch::search(const QString &column, const QString &operador, const QString &text,
                         SearchCase caseOption)
{
    const SearchComparison filter = SearchFilter::filterLine(column, operador, text, caseOption);
    SearchStatement::replaceFilter(m_lines, filter.text);
    m_value = filter.value;
    m_filtered = true;
    reopen();
    return qMin(m_query.rowCount(), 2);
}

void SingleSearch::sortBy(const QString &column)
{
    SearchStatement::replaceSort(m_lines, SearchStatement::sortLine(column));
    reopen();
}

QVariant SingleSearch::result(int resultField, int viewRow) const
{
    if (!m_query.isOpen())
        throw ModuleError(QStringLiteral("A consulta está fechada: não há valor a retornar."));
    if (resultField < 1 || resultField > m_query.fieldCount())
        throw ModuleError(QStringLiteral("A coluna %1 não existe no resultado da pesquisa.").arg(resultField));
    const int row = m_model.sourceRow(viewRow);
    if (row < 0)
        return QVariant();
    return m_query.value(row, resultField - 1);
}

} // namespace consumo
