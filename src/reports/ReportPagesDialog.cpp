/*
 * Shows a report's pages in a scrollable modal dialog. Execute generates the document, then builds
 * a view that takes its size from it and draws pages from it on each paint event, so the document
 * has to stay in place while the view is in use.
 */
#include "reports/ReportPagesDialog.h"

#include "engine/PageRenderer.h"
#include "engine/Report.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace consumo {

namespace {
constexpr int kGap = 12;   // px between pages and around them

// Paints only the pages that the scroll area exposes, so a long report costs
// no more than the pages in view.
class PagesView : public QWidget {
public:
    PagesView(const PageDocument &document, QWidget *parent) : QWidget(parent), m_doc(document)
    {
        // Paper sizes are in millimetres, and 25.4 of them make an inch: at 96 dpi a 210 x 297
        // page becomes 794 x 1123 pixels.
        m_pxPerMm = logicalDpiX() / 25.4;
        m_pageSize = QSize(qRound(m_doc.paperSize.width() * m_pxPerMm), qRound(m_doc.paperSize.height() * m_pxPerMm));
        // Each page brings one gap and a last one closes the column: three pages of 1123 pixels
        // need 3 * 1135 + 12 = 3417.
        resize(m_pageSize.width() + 2 * kGap, m_doc.pageCount() * (m_pageSize.height() + kGap) + kGap);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().dark());
        const int step = m_pageSize.height() + kGap;
        // With a step of 1135, an exposed strip from 1200 to 2000 gives first = 1188 / 1135 = 1
        // and last = 2000 / 1135 = 1, so only the second page is drawn. The limits keep the
        // indexes inside the document.
        const int first = qMax(0, (event->rect().top() - kGap) / step);
        const int last = qMin(m_doc.pageCount() - 1, event->rect().bottom() / step);
        for (int i = first; i <= last; ++i) {
            const QRect page(QPoint(kGap, kGap + i * step), m_pageSize);
            painter.fillRect(page, Qt::white);
            painter.save();
            // Keeps content that overruns the paper out of the gaps and the neighbouring pages;
            // restore() lifts the clip before the next page.
            painter.setClipRect(page);
            PageRenderer::paint(painter, m_doc.pages.at(i), m_pxPerMm, page.topLeft());
            painter.restore();
        }
    }

private:
    const PageDocument &m_doc;
    qreal m_pxPerMm = 96 / 25.4;
    QSize m_pageSize;
};
} // namespace

ReportPagesDialog::ReportPagesDialog(QWidget *owner) : QDialog(owner), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("ReportPagesDialog"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setAlignment(Qt::AlignHCenter);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(qMin(900, screen->availableSize().width()), screen->availableSize().height() * 9 / 10);
}

ReportPagesDialog::~ReportPagesDialog() = default;

void ReportPagesDialog::Execute(Report &report)
{
    // Must precede the view, whose constructor reads the page size and count.
    m_document = report.generate();
    m_scroll->setWidget(new PagesView(m_document, m_scroll));
    exec();
}

} // namespace consumo
