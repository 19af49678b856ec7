/*
 * Keeps rows as lists cut or padded to the field count on entry, so a read needs just one range
 * check, and finds columns through a lower-case index built once in the constructor.
 */
#include "engine/MemoryRowSource.h"

namespace consumo {

MemoryRowSource::MemoryRowSource(const QStringList &fieldNames)
    : m_fieldNames(fieldNames)
{
    for (int i = 0; i < fieldNames.size(); ++i) {
        const QString key = fieldNames.at(i).toLower();
        // Of names that differ only in case, the first column keeps the entry.
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

void MemoryRowSource::addRow(const QVariantList &values)
{
    QVariantList row = values.mid(0, m_fieldNames.size());
    while (row.size() < m_fieldNames.size())
        row.append(QVariant());
    m_rows.append(row);
}

QVariant MemoryRowSource::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fieldNames.size())
        return {};
    return m_rows.at(row).at(field);
}

int MemoryRowSource::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

} // namespace consumo
