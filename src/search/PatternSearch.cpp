/*
 * Runs a caller's statement with a LIKE pattern bound to its search parameter, and keeps the
 * values of the row the user confirms. The query and the model over it are shared by all steps, so
 * statement changes are bracketed by the model's refresh calls and followed by a reopen. The
 * caller sets the statement first, then binds, reopens, perhaps sorts, and confirms while the
 * query is still open.
 */
#include "search/PatternSearch.h"

#include "base/ModuleError.h"
#include "search/SearchFilter.h"
#include "search/SearchReload.h"
#include "search/TitleSort.h"

#include <vector>

namespace consumo {

PatternSearch::PatternSearch() : m_query(QStringLiteral("Data_Base")), m_model(m_query) {}

QString PatternSearch::pattern(const QString &text, Mode mode)
{
    // Only a to z are raised; accented letters stay as typed, so "ação" becomes "AçãO".
    QString upper = text;
    for (QChar &c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    const QString t = SearchFilter::likeText(SearchFilter::trimmed(upper));
    // For "abc" the three modes give "%ABC%", "ABC%" and "%ABC".
    switch (mode) {
    case Mode::Conteudo:
        return QLatin1Char('%') + t + QLatin1Char('%');
    case Mode::IniciadoPor:
        return t + QLatin1Char('%');
    case Mode::FinalizadoPor:
        break;
    }
    return QLatin1Char('%') + t;
}

void PatternSearch::bindWordSearch(const QString &text, Mode mode)
{
    m_query.paramByName(SearchFilter::parameterName()).setText(pattern(text, mode));
}

void PatternSearch::reopen() { SearchReload::reopen(m_query, m_model); }

void PatternSearch::close() { SearchReload::close(m_query, m_model); }

bool PatternSearch::sortBy(const QString &column, const std::function<void()> &onError)
{
    QString previous;
    for (const QString &line : m_query.lines())
        previous += line + QLatin1Char('\n');
    const QStringList names = m_query.paramNames();
    std::vector<Param> values;
    for (const QString &name : names)
        values.push_back(m_query.paramByName(name));
    // The new statement may have other parameters, so only names it still has get their saved
    // values back.
    const auto restoreParams = [&] {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (m_query.paramNames().contains(names[i]))
                m_query.paramByName(names[i]) = values[size_t(i)];
    };

    m_model.beginRefresh();
    m_query.setSql(TitleSort::rebuild(previous, column));
    restoreParams();
    m_model.endRefresh();
    try {
        reopen();
        return true;
    } catch (const std::exception &) {
        if (onError)
            onError();
    }
    // Puts the old statement and its values back. A failure of this second reopen is not caught
    // and reaches the caller.
    m_model.beginRefresh();
    // Drops the newline the loop added after the last line.
    previous.chop(1);
    m_query.setSql(previous);
    restoreParams();
    m_model.endRefresh();
    reopen();
    return false;
}

QVariant PatternSearch::confirm(int resultField, int viewRow)
{
    if (!m_query.isOpen())
        throw ModuleError(QStringLiteral("A consulta está fechada: não há valor a retornar."));
    const int row = m_model.sourceRow(viewRow);
    QVariantList values;
    // A view row without a source row leaves the list empty, which replaces the earlier results
    // and makes result() return null.
    if (row >= 0)
        for (int c = 0; c < m_query.fieldCount(); ++c)
            values.append(m_query.value(row, c));
    m_results = values;
    return result(resultField);
}

QVariant PatternSearch::result(int index) const
{
    if (index < 1 || index > m_results.size())
        return QVariant();
    return m_results.at(index - 1);
}

} // namespace consumo
