#include "search/GridColumns.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

namespace consumo {

namespace {

// The cell's whole text as a tool tip, only where the cell cuts it.
class CutTextToolTip : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (!text.isEmpty() && sizeHint(cell, index).width() > option.rect.width()) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
};

} // namespace

void GridColumns::prepare(QTableView *grid)
{
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    grid->setItemDelegate(new CutTextToolTip(grid));
    QHeaderView *rows = grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setStretchLastSection(true);
}

void GridColumns::fit(QTableView *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    grid->resizeColumnsToContents();
    // No column wider than the grid, so that the next one can still be seen.
    if (grid->isVisible()) {
        const int widest = qMax(grid->viewport()->width(), 100);
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c) && header->sectionSize(c) > widest)
                header->resizeSection(c, widest);
    }
    // The last shown column takes the rest now: the header would stretch it
    // only on its next layout, and a grid shown as it is keeps a gap.
    header->setStretchLastSection(false);
    header->setStretchLastSection(true);
}

} // namespace consumo
