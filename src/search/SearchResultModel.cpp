#include "search/SearchResultModel.h"

#include "data/Query.h"
#include "search/SearchValueText.h"

#include <QColor>
#include <algorithm>
#include <numeric>

namespace consumo {

SearchResultModel::SearchResultModel(const Query &query, QObject *parent)
    : QAbstractTableModel(parent), m_query(query)
{
}

void SearchResultModel::beginRefresh() { beginResetModel(); }

void SearchResultModel::endRefresh()
{
    m_order.clear();
    m_marks.clear();
    endResetModel();
}

void SearchResultModel::setPositions(const QVector<int> &positions)
{
    beginResetModel();
    m_positions = positions;
    endResetModel();
}

int SearchResultModel::positionCount() const
{
    return m_positions.isEmpty() ? m_query.fieldCount() : int(m_positions.size());
}

int SearchResultModel::statementColumn(int position) const
{
    if (position < 0 || position >= positionCount())
        return -1;
    const int column = m_positions.isEmpty() ? position : m_positions.at(position);
    return column < m_query.fieldCount() ? column : -1;
}

int SearchResultModel::resultRowCount() const { return m_query.isOpen() ? m_query.rowCount() : 0; }

int SearchResultModel::sourceRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= resultRowCount())
        return -1;
    return m_order.empty() ? viewRow : m_order[size_t(viewRow)];
}

bool SearchResultModel::isInactive(int sourceRow) const
{
    const int column = statementColumn(m_activityPosition);
    if (column < 0)
        return true;
    return m_query.fieldAt(sourceRow, column).asString() != QLatin1String("1");
}

int SearchResultModel::mark(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= resultRowCount())
        return 0;
    if (!m_marks.empty() && m_marks[size_t(sourceRow)] != kUnmarked)
        return m_marks[size_t(sourceRow)];
    const int column = statementColumn(m_checkPosition);
    return column < 0 ? 0 : int(m_query.fieldAt(sourceRow, column).asInteger());
}

void SearchResultModel::ensureMarks()
{
    if (m_marks.empty())
        m_marks.assign(size_t(resultRowCount()), kUnmarked);
}

void SearchResultModel::setViewMark(int viewRow, int value)
{
    const int row = sourceRow(viewRow);
    if (row < 0)
        return;
    ensureMarks();
    m_marks[size_t(row)] = value;
    if (m_checkPosition >= 0) {
        const QModelIndex cell = index(viewRow, m_checkPosition);
        emit dataChanged(cell, cell, {Qt::CheckStateRole});
    }
}

void SearchResultModel::setAllMarks(const std::function<int(int current)> &next)
{
    const int rows = resultRowCount();
    if (rows == 0)
        return;
    ensureMarks();
    for (int v = 0; v < rows; ++v) {
        const int row = sourceRow(v);
        m_marks[size_t(row)] = next(mark(row));
    }
    if (m_checkPosition >= 0)
        emit dataChanged(index(0, m_checkPosition), index(rows - 1, m_checkPosition), {Qt::CheckStateRole});
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : resultRowCount();
}

int SearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query.isOpen() ? 0 : positionCount();
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    const int row = sourceRow(index.row());
    if (row < 0)
        return QVariant();
    const int column = statementColumn(index.column());
    if (index.column() == m_checkPosition) {
        if (role == Qt::CheckStateRole)
            return mark(row) == 1 ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        return column < 0 ? QVariant() : QVariant(SearchValueText::of(m_query.value(row, column)));
    case Qt::ForegroundRole:
        if (m_activityColouring && isInactive(row))
            return QColor(Qt::red);
        return QColor(Qt::black);
    default:
        return QVariant();
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole && m_centredHeaders)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole || section == m_checkPosition)
        return QVariant();
    const int column = statementColumn(section);
    return column < 0 ? QVariant() : QVariant(m_query.fieldName(column));
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == m_checkPosition)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool SearchResultModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != m_checkPosition)
        return false;
    if (sourceRow(index.row()) < 0)
        return false;
    setViewMark(index.row(), value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0);
    return true;
}

void SearchResultModel::sort(int column, Qt::SortOrder order)
{
    const int statementCol = statementColumn(column);
    const int rows = resultRowCount();
    if (rows == 0 || column < 0 || (statementCol < 0 && column != m_checkPosition))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldOrder = m_order;
    // One key per row, read once, instead of once per comparison.
    std::vector<QVariant> keys(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        keys[size_t(r)] = column == m_checkPosition ? QVariant(mark(r)) : m_query.value(r, statementCol);
    m_order.resize(size_t(rows));
    std::iota(m_order.begin(), m_order.end(), 0);
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const QVariant &ka = keys[size_t(a)];
        const QVariant &kb = keys[size_t(b)];
        if (ka.isNull() || kb.isNull())
            return order == Qt::AscendingOrder ? (ka.isNull() && !kb.isNull()) : (!ka.isNull() && kb.isNull());
        const QPartialOrdering c = QVariant::compare(ka, kb);
        return order == Qt::AscendingOrder ? c == QPartialOrdering::Less : c == QPartialOrdering::Greater;
    });
    // Keep persistent indexes (the current row) on their result rows.
    std::vector<int> viewOf(static_cast<size_t>(rows));
    for (int v = 0; v < rows; ++v)
        viewOf[size_t(m_order[size_t(v)])] = v;
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before) {
        const int src = oldOrder.empty() ? idx.row() : oldOrder[size_t(idx.row())];
        after.append(index(viewOf[size_t(src)], idx.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace consumo
