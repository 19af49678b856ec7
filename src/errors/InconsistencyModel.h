#pragma once

#include <QAbstractTableModel>
#include <QLocale>
#include <QStringList>

namespace consumo {

class Query;

// The grid of the inconsistency listing over Q_Inconsistencia: six columns
// with their headers (centred) and widths, the description as the server cut
// it (DESCRICAO, 250 characters), and the footer's count.
class InconsistencyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString header;
        QString field;
        int width;       // pixels; 0: the rest of the grid
    };
    static const QList<Column> &columns();

    explicit InconsistencyModel(Query &query, QObject *parent = nullptr);

    // Closes and opens the query again, telling the views around it.
    void reopen();

    // "Total:" and the count with thousands separators.
    static QString footerText(int rows, const QLocale &locale = QLocale());
    QString footer() const;

    // Headers, rows and footer as lines of tab-separated text.
    QString plainText() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant value(int row, int column) const;

    Query &m_query;
};

} // namespace consumo
