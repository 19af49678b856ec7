#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QRectF>
#include <optional>

namespace consumo {

class PagedDocument;

// Shows one page of a paged document at a time, with paging, zoom and
// scrolling. Pages are numbered from 1 here, as the user sees them. Asking
// for a page the document has not counted yet waits for it: the page shows
// as soon as the document gets there (or its last page, when it ends first).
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
    void documentGrew();
    void emitStatus();
    qreal pixelsPerMm() const;
    QSize pageSize() const;   // px at the current zoom
    void updateScrollBars();
    QPoint pageOrigin() const;
    void renderPage();

    PagedDocument *m_document = nullptr;
    int m_pageIndex = -1;
    int m_waitingFor = 0;     // 1-based page asked for but not counted yet
    std::optional<int> m_missingPage;   // page asked for that the report does not have
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_percentage = 100;
    QImage m_image;           // the shown page at the current zoom
    QList<QRectF> m_highlights;
    int m_currentHighlight = -1;
    QString m_status;
};

} // namespace consumo
