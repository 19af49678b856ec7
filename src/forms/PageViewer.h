#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <optional>

namespace consumo {

class PagedDocument;

// Shows the pages of a paged document with paging, zoom and scrolling: one
// page (or two side by side) at a time, or every page counted so far one
// after the other (continuous scrolling), each laid out only when it comes
// into view. Pages are numbered from 1 here, as the user sees them. Asking
// for a page the document has not counted yet waits for it: the page shows
// as soon as the document gets there (or its last page, when it ends first).
// The shown page is the one at the top of the view; its number is the
// viewer's accessible name, so a screen reader hears it change.
class PageViewer : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };
    static constexpr int PageGap = 30;    // empty space around the page, px

    explicit PageViewer(QWidget *parent = nullptr);
    ~PageViewer() override;

    // Not owned; null shows nothing.
    void setDocument(PagedDocument *document);
    PagedDocument *document() const { return m_document; }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int number);
    int absolutePageNo() const { return m_pageIndex + 1; } // 0 while nothing shows
    bool isWaitingForPage() const { return m_waitingFor > 0; }
    QString statusText() const;

    // Every page one after the other, scrolled through as one sheet.
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool on);
    // Two pages side by side (1 and 2, 3 and 4...).
    bool isTwoPages() const { return m_twoPages; }
    void setTwoPages(bool on);

    // The vertical scroll position within the shown page's row, from its top
    // (0) to its bottom (pageScrollBottom()); the same as the scroll bar's
    // when one page shows at a time.
    int pageScroll() const;
    int pageScrollBottom() const;
    void setPageScroll(int position);

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const;             // of the natural size, whatever the setting
    void setZoomPercentage(int percentage); // switches to ZoomSetting::Percentage

    // Marks places of the shown page (mm); `current` is drawn stronger (-1: none).
    void setHighlights(const QList<QRectF> &places, int current = -1);
    // Brings a place of the shown page into view, a little below the top.
    void revealTop(qreal mm);

signals:
    void pageChanged(int number);
    void statusChanged(const QString &text);
    void pagePainted(int number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void showIndex(int index);
    void followScroll();
    int perRow() const { return m_twoPages ? 2 : 1; }
    int rowCount() const;
    int rowTop(int index) const;      // scroll position of the top of the page's row
    QSize contentSize() const;
    QRect pageRect(int index) const;  // in the viewport
    QList<int> visiblePages() const;
    void renderPage(int index);
    void announcePage();
    void documentGrew();
    void emitStatus();
    qreal pixelsPerMm() const;
    QSize pageSize() const;   // px at the current zoom
    void updateScrollBars();
    void rearrange();

    PagedDocument *m_document = nullptr;
    int m_pageIndex = -1;
    int m_waitingFor = 0;     // 1-based page asked for but not counted yet
    std::optional<int> m_missingPage;   // page asked for that the report does not have
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_percentage = 100;
    bool m_continuous = false;
    bool m_twoPages = false;
    bool m_settingScroll = false;
    QHash<int, QImage> m_images;   // pages in view at the current zoom
    QList<QRectF> m_highlights;
    int m_currentHighlight = -1;
    QString m_status;
};

} // namespace consumo
