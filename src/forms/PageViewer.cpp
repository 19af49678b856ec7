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
}

PageViewer::~PageViewer() = default;

void PageViewer::setDocument(PagedDocument *document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_pageIndex = -1;
    m_waitingFor = 0;
    m_missingPage.reset();
    m_image = QImage();
    m_highlights.clear();
    if (m_document) {
        connect(m_document, &PagedDocument::pageCountChanged, this, &PageViewer::documentGrew);
        connect(m_document, &PagedDocument::finished, this, &PageViewer::documentGrew);
        connect(m_document, &QObject::destroyed, this, [this] { setDocument(nullptr); });
        documentGrew();
    }
    updateScrollBars();
    viewport()->update();
}

void PageViewer::firstPage() { gotoPage(1); }

void PageViewer::priorPage() { gotoPage(qMax(1, absolutePageNo() - 1)); }

void PageViewer::nextPage() { gotoPage(absolutePageNo() + 1); }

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
    if (number <= count || m_document->isComplete()) {
        m_waitingFor = 0;
        if (shown == absolutePageNo() && shown != number)
            emit pageChanged(shown); // asked for a page that does not exist: says which one shows
        showIndex(shown - 1);
        if (shown == number || number == kWaitForLast)
            m_missingPage.reset();
        else
            m_missingPage = number;
    } else {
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
    if (m_waitingFor > 0 && (m_waitingFor <= count || m_document->isComplete())) {
        const int target = qMin(m_waitingFor, count);
        const int asked = m_waitingFor;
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
    m_image = QImage();
    m_highlights.clear();
    m_currentHighlight = -1;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(absolutePageNo());
}

QString PageViewer::statusText() const
{
    if (!m_document || m_pageIndex < 0)
        return {};
    QString text = tr("Página %1 de %2").arg(absolutePageNo()).arg(m_document->pageCount());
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
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(m_status);
}

void PageViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    m_image = QImage();
    updateScrollBars();
    viewport()->update();
}

void PageViewer::setZoomPercentage(int percentage)
{
    m_percentage = qMax(1, percentage);
    setZoomSetting(ZoomSetting::Percentage);
}

int PageViewer::zoomPercentage() const
{
    return qRound(pixelsPerMm() * kMmPerInch / logicalDpiX() * 100);
}

qreal PageViewer::pixelsPerMm() const
{
    const QSizeF paper = m_document ? m_document->paperSize() : QSizeF(210, 297);
    const qreal byWidth = (viewport()->width() - 2 * PageGap) / paper.width();
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth:
        return qMax(0.1, byWidth);
    case ZoomSetting::WholePage:
        return qMax(0.1, qMin(byWidth, (viewport()->height() - 2 * PageGap) / paper.height()));
    case ZoomSetting::Percentage:
        break;
    }
    return m_percentage / 100.0 * logicalDpiX() / kMmPerInch;
}

QSize PageViewer::pageSize() const
{
    const QSizeF paper = m_document ? m_document->paperSize() : QSizeF(210, 297);
    const qreal scale = pixelsPerMm();
    return QSize(qRound(paper.width() * scale), qRound(paper.height() * scale));
}

void PageViewer::updateScrollBars()
{
    const QSize content = m_pageIndex < 0 ? QSize() : pageSize() + QSize(2 * PageGap, 2 * PageGap);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, qMax(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

QPoint PageViewer::pageOrigin() const
{
    const QSize page = pageSize();
    const QSize view = viewport()->size();
    // A page smaller than the view stands in its middle.
    const int x = page.width() + 2 * PageGap <= view.width() ? (view.width() - page.width()) / 2
                                                             : PageGap - horizontalScrollBar()->value();
    const int y = page.height() + 2 * PageGap <= view.height() ? (view.height() - page.height()) / 2
                                                               : PageGap - verticalScrollBar()->value();
    return QPoint(x, y);
}

void PageViewer::setHighlights(const QList<QRectF> &places, int current)
{
    m_highlights = places;
    m_currentHighlight = current;
    viewport()->update();
}

void PageViewer::revealTop(qreal mm)
{
    verticalScrollBar()->setValue(qRound(PageGap + mm * pixelsPerMm()) - PageGap);
}

void PageViewer::renderPage()
{
    const qreal ratio = devicePixelRatioF();
    const qreal zoom = pixelsPerMm() * ratio * kMmPerInch / kImageDpi;
    // A failing band event must not come back on every paint: the page stays blank.
    m_image = QImage(1, 1, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    ExceptionBoundary::run([&] {
        QImage image = PageRenderer::toImage(m_document->page(m_pageIndex).page, m_document->paperSize(), zoom);
        image.setDevicePixelRatio(ratio);
        m_image = image;
    });
}

void PageViewer::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!m_document || m_pageIndex < 0)
        return;
    if (m_image.isNull())
        renderPage();
    const QPoint origin = pageOrigin();
    const QRect page(origin, pageSize());
    painter.fillRect(page, palette().color(QPalette::Base));
    painter.drawImage(page, m_image);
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
    if (m_zoomSetting != ZoomSetting::Percentage)
        m_image = QImage();
    updateScrollBars();
}

void PageViewer::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    viewport()->update();
}

} // namespace consumo
