#pragma once

#include "engine/RowSource.h"

#include <QHash>
#include <QList>

namespace consumo {

// Rows held in memory: tests, and small lists such as the company line.
class MemoryRowSource : public RowSource {
public:
    explicit MemoryRowSource(const QStringList &fieldNames = {});

    void addRow(const QVariantList &values); // missing trailing values are null

    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fieldNames; }
    using RowSource::value;
    QVariant value(int row, int field) const override;
    int fieldIndex(const QString &name) const override;

private:
    QStringList m_fieldNames;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariantList> m_rows;
};

} // namespace consumo
