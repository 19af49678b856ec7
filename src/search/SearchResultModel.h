#pragma once

#include <QAbstractTableModel>
#include <QVector>
#include <functional>
#include <vector>

namespace consumo {

class Query;

// Read-only table over a query's result, read cell by cell when the view asks
// (the result itself stays in libpq's memory). Grid positions map to statement
// columns, so a dialog can bind columns by position as its grid expects.
// Optional: a check-box position whose marks live only here (never written to
// the database), and red text for rows whose activity value is not 1.
class SearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SearchResultModel(const Query &query, QObject *parent = nullptr);

    // Call around every reopening of the query.
    void beginRefresh();
    void endRefresh();

    // positions[i] is the statement column shown at grid position i (-1: none).
    // Empty: one position per statement column.
    void setPositions(const QVector<int> &positions);
    int positionCount() const;
    int statementColumn(int position) const;

    void setCheckPosition(int position) { m_checkPosition = position; }
    int checkPosition() const { return m_checkPosition; }
    void setActivityPosition(int position) { m_activityPosition = position; }
    void setActivityColouring(bool on) { m_activityColouring = on; }
    void setCentredHeaders(bool on) { m_centredHeaders = on; }
    bool isInactive(int sourceRow) const;

    int sourceRow(int viewRow) const;
    int resultRowCount() const;

    // Marks of the check-box column, by result row.
    int mark(int sourceRow) const;
    void setViewMark(int viewRow, int value);
    // Walks the rows in the view's order; next gives each row's new mark from
    // its current one.
    void setAllMarks(const std::function<int(int current)> &next);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void ensureMarks();

    static constexpr int kUnmarked = -0x7fffffff;

    const Query &m_query;
    QVector<int> m_positions;
    std::vector<int> m_order;   // view row -> result row; empty means as fetched
    std::vector<int> m_marks;   // kUnmarked: the value the result holds
    int m_checkPosition = -1;
    int m_activityPosition = -1;
    bool m_activityColouring = false;
    bool m_centredHeaders = false;
};

} // namespace consumo
