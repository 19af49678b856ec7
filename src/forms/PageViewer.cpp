/*
 * Shows the pages of a document that may still be counting them, one sheet at a time or as a
 * continuous scroll, singly or in pairs. Requests go through gotoPage, which either shows the page
 * with showIndex or remembers it in m_waitingFor until documentGrew can serve it. The scale from
 * pixelsPerMm feeds the page size, the scroll ranges and the images, so a change of zoom or
 * arrangement drops m_images and sets the ranges before the position. Painting renders the visible
 * pages that have no image yet.
 */
#include "forms/PageViewer.h"

#include "engine/PageRenderer.h"
#include "engine/PagedDocument.h"
#include "base/ExceptionBoundary.h"

#include <QPainter>
#include <QScrollBar>
#include <limits>

namespace consumo {

namespace {
constexpr qreal kMmPerInch = 25.4;
constexpr qreal kImageDpi = 96.0; // PageRenderer::toImage's natural size
constexpr int kScrollStep = 20;
// Larger than any real page count, so a request for it stays pending until the document is
// complete.
constexpr int kWaitForLast = std::numeric_limits<int>::max();
} // namespace

PageViewer::PageViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The page width setting never needs a horizontal bar, so the width
    // does not move when the vertical one comes and goes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(kScrollStep);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    viewport()->setAutoFillBackground(false);
    announcePage();
}

PageViewer::~PageViewer() = default;

void PageViewer::setDocument(PagedDocument *document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    // With no page shown, documentGrew below opens page 1 at once if the new document already has
    // one counted.
    m_pageIndex = -1;
    m_waitingFor = 0;
    m_missingPage.reset();
    m_images.clear();
    m_highlights.clear();
    if (m_document) {
        connect(m_document, &PagedDocument::pageCountChanged, this, &PageViewer::documentGrew);
        connect(m_document, &PagedDocument::finished, this, &PageViewer::documentGrew);
        connect(m_document, &QObject::destroyed, this, [this] { setDocument(nullptr); });
        documentGrew();
    }
    updateScrollBars();
    viewport()->update();
    announcePage();
}

void PageViewer::firstPage() { gotoPage(1); }

// Side by side, a step goes to the next pair.
void PageViewer::priorPage() { gotoPage(qMax(1, absolutePageNo() - perRow())); }

// No upper limit is needed here: gotoPage waits for a page still to be counted, or stays on the
// last one and reports the missing number.
void PageViewer::nextPage() { gotoPage(absolutePageNo() + perRow()); }

void PageViewer::lastPage()
{
    if (m_document && m_document->isComplete())
        gotoPage(m_document->pageCount());
    else
        gotoPage(kWaitForLast);
}

void PageViewer::gotoPage(int number)
{
    if (!m_document || !m_document->isStarted() || m_document->pageCount() == 0)
        return;
    const int count = m_document->pageCount();
    const int shown = qBound(1, number, count);
    // With 10 pages counted, a request for 12 waits while the count goes on; once the document is
    // complete it shows page 10 and the status says that page 12 does not exist.
    if (number <= count || m_document->isComplete()) {
        m_waitingFor = 0;
        // showIndex emits nothing when the page stays the same, so a field that still holds the
        // wrong number is corrected from here.
        if (shown == absolutePageNo() && shown != number)
            emit pageChanged(shown); // asked for a page that does not exist: says which one shows
        showIndex(shown - 1);
        // This has to follow showIndex, which clears m_missingPage whenever the page changes.
        if (shown == number || number == kWaitForLast)
            m_missingPage.reset();
        else
            m_missingPage = number;
    } else {
        // The current page stays in view while the request waits, and a newer request replaces it.
        m_waitingFor = number;
        m_missingPage.reset();
    }
    emitStatus();
}

void PageViewer::documentGrew()
{
    if (!m_document)
        return;
    const int count = m_document->pageCount();
    if (m_pageIndex < 0 && count > 0)
        showIndex(0);
    else if (m_continuous)
        updateScrollBars();   // the sheet grows with the pages counted
    // A numbered request is served as soon as its page is counted; kWaitForLast exceeds any count
    // and is served on completion.
    if (m_waitingFor > 0 && (m_waitingFor <= count || m_document->isComplete())) {
        const int target = qMin(m_waitingFor, count);
        const int asked = m_waitingFor;
        // Cleared before showIndex, whose pageChanged signal may lead a slot to make a new request
        // that must not be wiped afterwards.
        m_waitingFor = 0;
        showIndex(target - 1);
        if (asked != target && asked != kWaitForLast)
            m_missingPage = asked;
    }
    emitStatus();
}

void PageViewer::showIndex(int index)
{
    if (index == m_pageIndex)
        return;
    m_pageIndex = index;
    m_missingPage.reset();
    // In the continuous sheet the images remain usable, since paintEvent discards those that leave
    // the view.
    if (!m_continuous)
        m_images.clear();
    m_highlights.clear();
    m_currentHighlight = -1;
    // The range comes first because setValue clamps to it: a page just counted may lie beyond the
    // old maximum.
    updateScrollBars();
    // Without this flag followScroll would react to the move. Near the end of the sheet the bar
    // stops before the last page reaches the top, and an earlier page would be taken as the shown
    // one.
    m_settingScroll = true;
    verticalScrollBar()->setValue(rowTop(index));
    m_settingScroll = false;
    viewport()->update();
    announcePage();
    emit pageChanged(absolutePageNo());
}

// Scrolled through the sheet: the page at the top of the view is the shown one.
void PageViewer::followScroll()
{
    if (!m_continuous || m_settingScroll || !m_document || m_pageIndex < 0)
        return;
    const int rowStep = pageSize().height() + PageGap;
    // A row becomes current once at most PageGap pixels of the paper above it are left in view.
    const int row = qBound(0, (verticalScrollBar()->value() + PageGap) / qMax(1, rowStep), rowCount() - 1);
    // Within a pair the shown page is left alone, so page 6 stays current while the row of pages 5
    // and 6 is at the top.
    if (m_pageIndex / perRow() == row)
        return;
    m_pageIndex = qMin(row * perRow(), m_document->pageCount() - 1);
    m_missingPage.reset();
    m_highlights.clear();
    m_currentHighlight = -1;
    announcePage();
    emit pageChanged(absolutePageNo());
    emitStatus();
}

void PageViewer::announcePage()
{
    if (!m_document || m_pageIndex < 0) {
        setAccessibleName(tr("Visualização do relatório"));
        setAccessibleDescription(QString());
        return;
    }
    const QString name = tr("Página %1").arg(absolutePageNo());
    // An unchanged name is not set again, so scrolling or repeated updates do not make the reader
    // repeat the page.
    if (name == accessibleName())
        return;
    // A new name is sent to the screen reader as it changes (NameChanged),
    // so the new page is said whatever has the focus.
    setAccessibleName(name);
    setAccessibleDescription(statusText());
}

void PageViewer::setContinuous(bool on)
{
    if (on == m_continuous)
        return;
    m_continuous = on;
    rearrange();
}

void PageViewer::setTwoPages(bool on)
{
    if (on == m_twoPages)
        return;
    m_twoPages = on;
    rearrange();
    emitStatus();
}

// The pages are placed anew: images drawn for the old arrangement are dropped
// and the page shown stays at the top.
void PageViewer::rearrange()
{
    m_images.clear();
    updateScrollBars();
    m_settingScroll = true;
    verticalScrollBar()->setValue(m_pageIndex < 0 ? 0 : rowTop(m_pageIndex));
    m_settingScroll = false;
    viewport()->update();
}

int PageViewer::rowCount() const
{
    if (!m_document || m_pageIndex < 0)
        return 0;
    if (!m_continuous)
        return 1;
    // Rounds up so that a last lone page gets its row: 5 pages in pairs give (5 + 2 - 1) / 2 = 3.
    return (m_document->pageCount() + perRow() - 1) / perRow();
}

int PageViewer::rowTop(int index) const
{
    // The division comes first and drops the remainder, so both pages of a pair share one top. The
    // position includes the gap above the paper.
    return m_continuous ? index / perRow() * (pageSize().height() + PageGap) : 0;
}

int PageViewer::pageScroll() const
{
    // Relative to the shown page's row. It can be negative, because followScroll switches rows up
    // to PageGap early and the last rows may never reach the top.
    return verticalScrollBar()->value() - (m_pageIndex < 0 ? 0 : rowTop(m_pageIndex));
}

int PageViewer::pageScrollBottom() const
{
    if (!m_continuous || m_pageIndex < 0)
        return verticalScrollBar()->maximum();
    const int top = rowTop(m_pageIndex);
    // The farthest scroll that still concerns this page: a page 1100 px high in a view of 800 px
    // gives 300 px plus the two gaps.
    const int bottom = qMax(0, pageSize().height() + 2 * PageGap - viewport()->height());
    // Near the end of the sheet the bar's own maximum is the tighter limit.
    return qMax(0, qMin(bottom, verticalScrollBar()->maximum() - top));
}

void PageViewer::setPageScroll(int position)
{
    verticalScrollBar()->setValue((m_pageIndex < 0 ? 0 : rowTop(m_pageIndex)) + position);
}

QString PageViewer::statusText() const
{
    if (!m_document || m_pageIndex < 0)
        return {};
    QString text = tr("Página %1 de %2").arg(absolutePageNo()).arg(m_document->pageCount());
    // Indexes 4 and 5 both give 5, so either page of the pair reads as pages 5 and 6. A last page
    // without a partner keeps the single-page text.
    const int pairStart = m_pageIndex - m_pageIndex % 2 + 1;
    if (m_twoPages && pairStart + 1 <= m_document->pageCount())
        text = tr("Páginas %1 e %2 de %3").arg(pairStart).arg(pairStart + 1).arg(m_document->pageCount());
    if (!m_document->isComplete())
        text += QChar(0x2026);
    if (m_waitingFor == kWaitForLast)
        text += tr(" (indo para a última página)");
    else if (m_waitingFor > 0)
        text += tr(" (indo para a página %1)").arg(m_waitingFor);
    if (m_document->wasCancelled())
        text += tr(" (paginação interrompida)");
    if (m_missingPage)
        text += tr(" (o relatório não tem a página %1)").arg(*m_missingPage);
    return text;
}

void PageViewer::emitStatus()
{
    const QString text = statusText();
    // Callers may ask freely after each change; the signal goes out when the text really differs.
    if (text == m_status)
        return;
    m_status = text;
    if (m_pageIndex >= 0)
        setAccessibleDescription(text);
    emit statusChanged(m_status);
}

void PageViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    m_images.clear();
    updateScrollBars();
    // Row heights change with the scale, so the old scroll value would land on another page. The
    // shown page is put back at the top, losing the offset within it.
    if (m_continuous && m_pageIndex >= 0) {
        m_settingScroll = true;
        verticalScrollBar()->setValue(rowTop(m_pageIndex));
        m_settingScroll = false;
    }
    viewport()->update();
}

void PageViewer::setZoomPercentage(int percentage)
{
    m_percentage = qMax(1, percentage);
    setZoomSetting(ZoomSetting::Percentage);
}

int PageViewer::zoomPercentage() const
{
    // Worked back from the scale in use, so the fitted settings also report a real percentage.
    return qRound(pixelsPerMm() * kMmPerInch / logicalDpiX() * 100);
}

qreal PageViewer::pixelsPerMm() const
{
    const QSizeF paper = m_document ? m_document->paperSize() : QSizeF(210, 297);
    // Each page has a gap on its left and the last one also on its right: two pages leave out
    // three gaps.
    const qreal byWidth = (viewport()->width() - (perRow() + 1) * PageGap) / (perRow() * paper.width());
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth:
        // A view narrower than its gaps would give a negative scale; the floor keeps page sizes
        // positive.
        return qMax(0.1, byWidth);
    case ZoomSetting::WholePage:
        return qMax(0.1, qMin(byWidth, (viewport()->height() - 2 * PageGap) / paper.height()));
    case ZoomSetting::Percentage:
        break;
    }
    // 150 % on a 96 dpi screen is 1.5 * 96 / 25.4, about 5.67 pixels per mm.
    return m_percentage / 100.0 * logicalDpiX() / kMmPerInch;
}

QSize PageViewer::pageSize() const
{
    const QSizeF paper = m_document ? m_document->paperSize() : QSizeF(210, 297);
    const qreal scale = pixelsPerMm();
    return QSize(qRound(paper.width() * scale), qRound(paper.height() * scale));
}

QSize PageViewer::contentSize() const
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QSize page = pageSize();
    // One gap goes before each row and column and one after the last, which pageRect and rowTop
    // must match.
    return QSize(perRow() * page.width() + (perRow() + 1) * PageGap, rows * (page.height() + PageGap) + PageGap);
}

void PageViewer::updateScrollBars()
{
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, qMax(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

QRect PageViewer::pageRect(int index) const
{
    const QSize page = pageSize();
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    // A sheet smaller than the view stands in its middle.
    const int x = content.width() <= view.width() ? (view.width() - content.width()) / 2 : -horizontalScrollBar()->value();
    const int y = content.height() <= view.height() ? (view.height() - content.height()) / 2
                                                    : -verticalScrollBar()->value();
    // Even indexes stand on the left and odd ones on the right; outside the continuous sheet both
    // share row 0.
    const int column = m_twoPages ? index % 2 : 0;
    const int row = m_continuous ? index / perRow() : 0;
    return QRect(x + PageGap + column * (page.width() + PageGap), y + PageGap + row * (page.height() + PageGap),
                 page.width(), page.height());
}

QList<int> PageViewer::visiblePages() const
{
    QList<int> pages;
    if (!m_document || m_pageIndex < 0)
        return pages;
    const int count = m_document->pageCount();
    if (!m_continuous) {
        const int first = m_pageIndex - m_pageIndex % perRow();
        for (int i = first; i < qMin(count, first + perRow()); ++i)
            pages << i;
        return pages;
    }
    const int rowStep = qMax(1, pageSize().height() + PageGap);
    const int top = verticalScrollBar()->value();
    // Errs towards one row too many: while just the gap below a page is left at the top, that page
    // still counts as visible.
    const int firstRow = qMax(0, (top - PageGap) / rowStep);
    const int lastRow = qMin(rowCount() - 1, (top + viewport()->height()) / rowStep);
    for (int i = firstRow * perRow(); i < qMin(count, (lastRow + 1) * perRow()); ++i)
        pages << i;
    return pages;
}

void PageViewer::setHighlights(const QList<QRectF> &places, int current)
{
    // The places are in mm on the shown page. Moving to another page clears them, so go to the
    // page first and set them afterwards.
    m_highlights = places;
    m_currentHighlight = current;
    viewport()->update();
}

void PageViewer::revealTop(qreal mm)
{
    const int top = m_pageIndex < 0 ? 0 : rowTop(m_pageIndex);
    // The paper starts PageGap below the row's top, so taking one gap off again leaves the place
    // that far under the view's upper edge.
    verticalScrollBar()->setValue(top + qRound(PageGap + mm * pixelsPerMm()) - PageGap);
}

void PageViewer::renderPage(int index)
{
    const qreal ratio = devicePixelRatioF();
    // Rendered in device pixels: at 96 dpi, 100 % and a ratio of 2 the zoom is 2, and
    // setDevicePixelRatio then brings the picture back to its logical size.
    const qreal zoom = pixelsPerMm() * ratio * kMmPerInch / kImageDpi;
    // A failing band event must not come back on every paint: the page stays blank.
    QImage blank(1, 1, QImage::Format_RGB32);
    blank.fill(Qt::white);
    m_images.insert(index, blank);
    ExceptionBoundary::run([&] {
        QImage image = PageRenderer::toImage(m_document->page(index).page, m_document->paperSize(), zoom);
        image.setDevicePixelRatio(ratio);
        m_images.insert(index, image);
    });
}

void PageViewer::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!m_document || m_pageIndex < 0)
        return;
    // Only the pages in view are laid out and kept, each from its checkpoint.
    const QList<int> shown = visiblePages();
    // erase returns the following entry, so the loop advances by itself in that case.
    for (auto it = m_images.begin(); it != m_images.end();)
        it = shown.contains(it.key()) ? std::next(it) : m_images.erase(it);
    for (int index : shown) {
        if (!m_images.contains(index))
            renderPage(index);
        const QRect page = pageRect(index);
        painter.fillRect(page, palette().color(QPalette::Base));
        // Drawing into the rectangle stretches the picture to fit, which lets the 1 x 1 blank
        // cover a whole page.
        painter.drawImage(page, m_images.value(index));
    }
    // Highlights belong to the shown page alone, even when others are in view, so they are
    // measured from its corner.
    const QPoint origin = pageRect(m_pageIndex).topLeft();
    const qreal scale = pixelsPerMm();
    for (int i = 0; i < m_highlights.size(); ++i) {
        const QRectF &mm = m_highlights.at(i);
        const QRectF r(origin.x() + mm.left() * scale, origin.y() + mm.top() * scale, mm.width() * scale,
                       mm.height() * scale);
        painter.fillRect(r, i == m_currentHighlight ? QColor(255, 140, 0, 120) : QColor(255, 230, 0, 110));
    }
    emit pagePainted(absolutePageNo());
}

void PageViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fitted settings take their scale from the viewport, so their images no longer fit; a
    // fixed percentage keeps its own.
    if (m_zoomSetting != ZoomSetting::Percentage)
        m_images.clear();
    updateScrollBars();
}

void PageViewer::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    // Moves made by code arrive here too, which is why those that place a page set
    // m_settingScroll.
    followScroll();
    viewport()->update();
}

} // namespace consumo
