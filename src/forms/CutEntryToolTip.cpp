#include "forms/CutEntryToolTip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace consumo {

CutEntryToolTip::CutEntryToolTip(QAbstractItemView *view) : QObject(view), m_view(view)
{
    view->viewport()->installEventFilter(this);
}

void CutEntryToolTip::install(QAbstractItemView *view) { new CutEntryToolTip(view); }

bool CutEntryToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::ToolTip)
        return show(static_cast<QHelpEvent *>(event));
    return false;
}

bool CutEntryToolTip::show(QHelpEvent *event)
{
    const QModelIndex index = m_view->indexAt(event->pos());
    const QString text = index.data().toString();
    QFont font = m_view->font();
    font = index.data(Qt::FontRole).value<QFont>().resolve(font);
    const QRect cell = m_view->visualRect(index);
    const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    const int right = cell.left() + 2 * margin + QFontMetrics(font).horizontalAdvance(text);
    if (!index.isValid() || (cell.left() >= 0 && right <= m_view->viewport()->width())) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), text, m_view->viewport(), cell);
    return true;
}

} // namespace consumo
