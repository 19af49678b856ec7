#include "reports/ProgressRowSource.h"

namespace consumo {

ProgressRowSource::ProgressRowSource(const RowSource &source, Handler handler)
    : m_source(source), m_handler(std::move(handler))
{
}

QVariant ProgressRowSource::value(int row, int field) const
{
    if (row >= m_reached && row < m_source.rowCount()) {
        m_reached = qint64(row) + 1;
        // The first row tells at once, so a stop asked for early is seen early.
        if (m_handler && (m_told < 0 || m_reached - m_told >= Step || m_reached == m_source.rowCount())) {
            m_told = m_reached;
            m_handler(m_reached, m_source.rowCount());
        }
    }
    return m_source.value(row, field);
}

} // namespace consumo
