/*
 * Serves rows from a forward-only reader. Asking for a row drives readTo, which pulls rows until
 * that one is reached or the reader ends; release drops them from the front. The front row's
 * number is not stored but is m_next less the window's size, so both must change together.
 */
#include "engine/WindowRowSource.h"

#include "base/ProgrammingError.h"

namespace consumo {

WindowRowSource::WindowRowSource(Start start, Reader reader)
    : m_start(std::move(start)), m_reader(std::move(reader))
{
}

void WindowRowSource::start() const
{
    if (m_started)
        return;
    m_started = true;
    m_fieldNames = m_start();
}

QStringList WindowRowSource::fieldNames() const
{
    start();
    return m_fieldNames;
}

bool WindowRowSource::readTo(int row) const
{
    start();
    while (m_next <= row && !m_ended) {
        QVariantList values;
        if (!m_reader(values)) {
            m_ended = true;
            break;
        }
        if (m_next == 0)
            m_first = values;
        // A row released before it was read is still counted, but not kept.
        if (m_next >= m_released)
            m_window.push_back(std::move(values));
        ++m_next;
    }
    return row < m_next;
}

bool WindowRowSource::hasRow(int row) const
{
    return row >= 0 && readTo(row);
}

void WindowRowSource::release(int before) const
{
    if (before <= m_released)
        return;
    m_released = before;
    // With m_next 10 and four rows held the front is row 6; release(8) drops rows 6 and 7.
    while (!m_window.empty() && m_next - int(m_window.size()) < m_released)
        m_window.pop_front();
}

QVariant WindowRowSource::value(int row, int field) const
{
    if (!hasRow(row) || field < 0 || field >= m_fieldNames.size())
        return {};
    if (row == 0)
        return m_first.value(field);
    const int front = m_next - int(m_window.size());
    if (row < front)
        throw ProgrammingError(QStringLiteral("A linha %1 dos dados já foi descartada (restam as linhas a partir de %2).")
                                   .arg(row)
                                   .arg(front));
    return m_window.at(std::size_t(row - front)).value(field);
}

} // namespace consumo
