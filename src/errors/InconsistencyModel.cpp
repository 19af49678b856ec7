/*
 * Presents the rows of a query as a read-only table. The list in columns() sets the order, headers
 * and field names, and the column numbers used everywhere else are positions in it. Cells are read
 * from the query on demand and not copied, so the query must outlive the model and be reopened
 * through reopen(), which resets the views.
 */
#include "errors/InconsistencyModel.h"

#include "base/VariantText.h"
#include "data/Query.h"

namespace consumo {

const QList<InconsistencyModel::Column> &InconsistencyModel::columns()
{
    // cxGrid1DBTableView1CODIGO_EMPRESA, ...DATA, ...CHAVE, ...ESPECIE, ...DOCUMENTO, ...DESCRICAO
    static const QList<Column> list{
        {QStringLiteral("Empresa"), QStringLiteral("CODIGO_EMPRESA"), 76},
        {QStringLiteral("Data"), QStringLiteral("DATA"), 74},
        {QStringLiteral("Chave"), QStringLiteral("CHAVE"), 69},
        {QStringLiteral("Espécie"), QStringLiteral("ESPECIE"), 126},
        {QStringLiteral("Documento"), QStringLiteral("DOCUMENTO"), 146},
        {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 0},
    };
    return list;
}

InconsistencyModel::InconsistencyModel(Query &query, QObject *parent)
    : QAbstractTableModel(parent), m_query(query)
{
}

void InconsistencyModel::reopen()
{
    beginResetModel();
    try {
        m_query.close();
        m_query.open();
    } catch (...) {
        // The query is closed before the reset ends, so the views do not come back to a
        // half-opened result; the failure then goes on to the caller.
        m_query.close();
        endResetModel();
        throw;
    }
    endResetModel();
}

QString InconsistencyModel::footerText(int rows, const QLocale &locale)
{
    // No space follows the colon: 12345 gives "Total:12.345" in a locale that groups with points.
    return QStringLiteral("Total:") + locale.toString(qlonglong(rows));
}

QString InconsistencyModel::footer() const { return footerText(rowCount()); }

QString InconsistencyModel::plainText() const
{
    QStringList lines;
    QStringList cells;
    for (const Column &c : columns())
        cells << c.header;
    lines << cells.join(QLatin1Char('\t'));
    for (int r = 0; r < rowCount(); ++r) {
        cells.clear();
        // Cells pass through data(), so the text matches what the grid displays.
        for (int c = 0; c < columnCount(); ++c)
            cells << data(index(r, c)).toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    lines << footer();
    return lines.join(QLatin1Char('\n'));
}

int InconsistencyModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_query.rowCount();
}

int InconsistencyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant InconsistencyModel::value(int row, int column) const
{
    // The field is looked up by name, so the query may return its columns in another order; a
    // missing one gives a null value.
    const int field = m_query.fieldIndex(columns().at(column).field);
    return field < 0 ? QVariant() : m_query.value(row, field);
}

QVariant InconsistencyModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a reopen may lie beyond a now shorter result.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(value(index.row(), index.column()));
    case Qt::TextAlignmentRole: {
        const QVariant v = value(index.row(), index.column());
        // The alignment follows the type of each value, not the column, so a null cell is aligned
        // left even among numbers.
        const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong
                            || v.typeId() == QMetaType::Int;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QVariant InconsistencyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns().at(section).header;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

} // namespace consumo
