#pragma once

#include "engine/PagedSearch.h"
#include "engine/TextSearch.h"

#include <QFrame>
#include <memory>

class QLineEdit;

namespace Ui {
class PreviewFindBar;
}

namespace consumo {

// The preview's find bar: the text, whole words, the case as typed, and
// where the search stands ("3 de 17"). Enter finds the next occurrence,
// Shift+Enter the one before; Esc closes the bar without reaching the
// window. It searches nothing itself: it asks through its signals.
class PreviewFindBar : public QFrame {
    Q_OBJECT

public:
    explicit PreviewFindBar(QWidget *parent = nullptr);
    ~PreviewFindBar() override;

    QString text() const;
    TextSearch::Options options() const;
    QLineEdit *field() const;   // E_Localiza

    // Shows the bar with the focus in its text, selected.
    void open();
    // Hides the bar and says so through closed().
    void closeBar();

    // Where the search stands; pages count from 1.
    void showSearching(int page);
    void showNotFound(bool afterAnOccurrence);
    // Occurrence ordinal of countSoFar (0: not reached by the count yet);
    // "…" while the pages after are still being counted.
    void showPosition(int ordinal, int countSoFar, bool countComplete, int page);
    void clearStatus();

signals:
    void findRequested(const QString &text, consumo::TextSearchOptions options,
                       consumo::PagedSearch::Direction direction);
    // The text or an option changed: what was found no longer holds.
    void searchChanged(const QString &text, consumo::TextSearchOptions options);
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestFind(PagedSearch::Direction direction);
    void changed();

    std::unique_ptr<Ui::PreviewFindBar> m_ui;
};

} // namespace consumo
