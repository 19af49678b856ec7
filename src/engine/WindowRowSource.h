#pragma once

#include "engine/RowSource.h"

#include <deque>
#include <functional>

namespace consumo {

// Rows read once, front to back, from a reader, as the engine asks for them:
// only the rows from the last release on are held (and the first row), so a
// page stream over any number of rows holds about a page of them. A released
// row asked for again is a fault of the reader's caller (ProgrammingError).
// Nothing is read before the engine first asks for a row or the columns, so
// the report's print event may still use what the reading will hold busy.
class WindowRowSource : public RowSource {
public:
    // Starts the reading and gives the columns; called once, first.
    using Start = std::function<QStringList()>;
    // Puts the next row's values in `values`; false after the last row.
    using Reader = std::function<bool(QVariantList &values)>;

    WindowRowSource(Start start, Reader reader);

    int rowCount() const override { return -1; }
    bool hasRow(int row) const override;
    void release(int before) const override;
    QStringList fieldNames() const override;
    using RowSource::value;
    QVariant value(int row, int field) const override;

    // Rows held now, the first row apart.
    int rowsHeld() const { return int(m_window.size()); }

private:
    void start() const;
    // Reads until row `row` has been read; false when the rows end before it.
    bool readTo(int row) const;

    Start m_start;
    Reader m_reader;
    mutable bool m_started = false;
    mutable QStringList m_fieldNames;
    mutable QVariantList m_first;
    mutable std::deque<QVariantList> m_window; // the rows just before m_next
    mutable int m_next = 0;                    // the number of the next row the reader gives
    mutable int m_released = 0;                // rows before this one are not held
    mutable bool m_ended = false;
};

} // namespace consumo
