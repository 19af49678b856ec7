/*
 * Serves page thumbnails to a list view, rendering each one on request. Rows follow the document's
 * growing page count, and data() gets the pictures through a small cache, m_kept, which
 * setDocument empties along with the rows. The cache is mutable because even a const read draws
 * pictures and reorders it.
 */
#include "forms/PageThumbnailModel.h"

#include "engine/PageRenderer.h"
#include "engine/PagedDocument.h"
#include "base/ExceptionBoundary.h"

namespace consumo {

namespace {
constexpr qreal kImageMmPerPx = 25.4 / 96.0; // PageRenderer::toImage at zoom 1
}

PageThumbnailModel::PageThumbnailModel(QObject *parent) : QAbstractListModel(parent) {}

void PageThumbnailModel::setDocument(PagedDocument *document)
{
    beginResetModel();
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_pages = 0;
    m_kept.clear();
    endResetModel();
    if (m_document) {
        connect(m_document, &PagedDocument::pageCountChanged, this, &PageThumbnailModel::documentGrew);
        connect(m_document, &QObject::destroyed, this, [this] { setDocument(nullptr); });
        documentGrew(m_document->pageCount());
    }
}

void PageThumbnailModel::documentGrew(int count)
{
    if (count <= m_pages)
        return;
    beginInsertRows({}, m_pages, count - 1);
    m_pages = count;
    endInsertRows();
}

QSize PageThumbnailModel::pictureSize() const
{
    const QSizeF paper = m_document ? m_document->paperSize() : QSizeF(210, 297);
    // A4 paper gives 120 x 170: 120 * 297 / 210 = 169.7, rounded.
    return QSize(Width, qRound(Width * paper.height() / paper.width()));
}

int PageThumbnailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_pages;
}

QImage PageThumbnailModel::picture(int page) const
{
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->first == page) {
            // splice relinks the entry at the front without copying, and the iterator stays valid
            // for the return below.
            m_kept.splice(m_kept.begin(), m_kept, it);
            return it->second;
        }
    }
    // The white picture stands in when rendering throws. It is cached like any other, so the
    // failing page is not drawn again until it drops out of the cache or the document changes.
    QImage image(pictureSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    ExceptionBoundary::run([&] {
        // At zoom 1 a width of 120 px covers 31.75 mm, so A4 paper 210 mm wide needs a zoom of
        // about 0.151.
        const qreal zoom = Width * kImageMmPerPx / m_document->paperSize().width();
        image = PageRenderer::toImage(m_document->page(page).page, m_document->paperSize(), zoom);
    });
    m_kept.emplace_front(page, image);
    // The 25th picture pushes out the one that has gone unused longest.
    if (m_kept.size() > KeptPictures)
        m_kept.pop_back();
    return image;
}

QVariant PageThumbnailModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_pages || !m_document)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(index.row() + 1);
    case Qt::DecorationRole:
        return picture(index.row());
    case Qt::SizeHintRole:
        return pictureSize() + QSize(16, 24);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignBottom);
    default:
        return {};
    }
}

} // namespace consumo
