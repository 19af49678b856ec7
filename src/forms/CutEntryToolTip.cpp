/*
 * Answers a viewport's tool tip events in the view's place. The filter, a child of the view,
 * passes each one to show(), which measures the entry under the mouse and either shows its text or
 * hides the tip.
 */
#include "forms/CutEntryToolTip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace consumo {

CutEntryToolTip::CutEntryToolTip(QAbstractItemView *view) : QObject(view), m_view(view), m_viewport(view->viewport())
{
    m_viewport->installEventFilter(this);
}

void CutEntryToolTip::install(QAbstractItemView *view) { new CutEntryToolTip(view); }

bool CutEntryToolTip::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept: while the view is being destroyed its
    // viewport still sends events, and the view is no longer one to ask.
    if (watched == m_viewport && event->type() == QEvent::ToolTip)
        return show(static_cast<QHelpEvent *>(event));
    return false;
}

bool CutEntryToolTip::show(QHelpEvent *event)
{
    const QModelIndex index = m_view->indexAt(event->pos());
    const QString text = index.data().toString();
    QFont font = m_view->font();
    // An entry without a font of its own yields a default QFont, which resolves to the view's
    // font.
    font = index.data(Qt::FontRole).value<QFont>().resolve(font);
    const QRect cell = m_view->visualRect(index);
    const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    // Margins count on both sides: left 0, margin 3 and a text of 100 end at 106, cut by a
    // viewport of 105.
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
