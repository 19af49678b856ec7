#pragma once

#include <QObject>

class QAbstractItemView;
class QHelpEvent;

namespace consumo {

// Entries of an item view that keep their whole text: where the view's
// edge cuts one, its tool tip shows it whole; nowhere else is there a tip.
class CutEntryToolTip : public QObject {
    Q_OBJECT
public:
    // Lives as long as the view.
    static void install(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CutEntryToolTip(QAbstractItemView *view);
    bool show(QHelpEvent *event);

    QAbstractItemView *m_view;
    QObject *m_viewport;
};

} // namespace consumo
