/*
 * Presents pages and their groups as a tree whose page rows appear as the document counts them. A
 * view asks hasChildren and canFetchMore, then fetchMore lays out the page and stores its outline
 * in m_read, with the upward links in m_parents. Indexes hold raw pointers into those stored
 * outlines, so the outlines must stay unchanged until setDocument clears both maps inside a model
 * reset.
 */
#include "forms/PageOutlineModel.h"

#include "engine/PagedDocument.h"
#include "base/ExceptionBoundary.h"

#include <QFont>
#include <functional>

namespace consumo {

// Index ids: a page node carries no pointer; a group node points to its OutlineNode.

PageOutlineModel::PageOutlineModel(QObject *parent) : QAbstractItemModel(parent) {}

PageOutlineModel::~PageOutlineModel() = default;

void PageOutlineModel::setDocument(PagedDocument *document)
{
    beginResetModel();
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_pages = 0;
    m_currentPage = -1;
    m_read.clear();
    m_parents.clear();
    endResetModel();
    if (m_document) {
        connect(m_document, &PagedDocument::pageCountChanged, this, &PageOutlineModel::documentGrew);
        // The document is not owned, so its destruction empties the model before a view can ask
        // for a page of it.
        connect(m_document, &QObject::destroyed, this, [this] { setDocument(nullptr); });
        documentGrew(m_document->pageCount());
    }
}

void PageOutlineModel::setCurrentPage(int page)
{
    if (page == m_currentPage)
        return;
    const int old = m_currentPage;
    m_currentPage = page;
    // Both rows are repainted, since one loses the bold font and the other gains it. The range
    // check skips -1 and pages that are not counted yet.
    for (const int row : {old, page}) {
        if (row >= 0 && row < m_pages)
            emit dataChanged(index(row, 0), index(row, 0), {Qt::FontRole});
    }
}

void PageOutlineModel::documentGrew(int count)
{
    // Rows are only ever added here; a repeated or smaller count would give beginInsertRows an
    // invalid range.
    if (count <= m_pages)
        return;
    beginInsertRows({}, m_pages, count - 1);
    m_pages = count;
    endInsertRows();
}

const OutlineNode *PageOutlineModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<const OutlineNode *>(index.internalPointer()) : nullptr;
}

QModelIndex PageOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_pages ? createIndex(row, 0, nullptr) : QModelIndex();
    const OutlineNode *node = nodeOf(parent);
    if (!node) {
        const auto it = m_read.find(parent.row());
        node = it == m_read.end() ? nullptr : it->second.get();
    }
    if (!node || row >= node->children.size())
        return {};
    // The address inside the children list is the node's identity, which nodeOf and m_parents rely
    // on. The const at() does not detach the list, so the address stays the same.
    return createIndex(row, 0, const_cast<OutlineNode *>(&node->children.at(row)));
}

QModelIndex PageOutlineModel::parent(const QModelIndex &child) const
{
    const OutlineNode *node = nodeOf(child);
    if (!node)
        return {};
    const auto up = m_parents.find(node);
    if (up == m_parents.end())
        return {};
    const OutlineNode *parentNode = up->second;
    // A negative level marks the root of a page's outline. That root has no index of its own: the
    // page row stands for it.
    if (parentNode->level < 0)
        return createIndex(parentNode->page, 0, nullptr);
    const OutlineNode *grand = m_parents.at(parentNode);
    // Siblings lie next to each other in one list, so the pointer difference is the row: the third
    // child gives 2.
    const int row = int(parentNode - grand->children.constData());
    return createIndex(row, 0, const_cast<OutlineNode *>(parentNode));
}

int PageOutlineModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_pages;
    const OutlineNode *node = nodeOf(parent);
    if (!node) {
        const auto it = m_read.find(parent.row());
        return it == m_read.end() ? 0 : int(it->second->children.size());
    }
    return int(node->children.size());
}

int PageOutlineModel::columnCount(const QModelIndex &) const { return 1; }

bool PageOutlineModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_pages > 0;
    // An unread page claims children so that the view offers to expand it; the claim is corrected
    // once fetchMore has run.
    if (!nodeOf(parent) && !m_read.count(parent.row()))
        return true; // not read yet
    return rowCount(parent) > 0;
}

bool PageOutlineModel::canFetchMore(const QModelIndex &parent) const
{
    return parent.isValid() && !nodeOf(parent) && !m_read.count(parent.row());
}

void PageOutlineModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent) || !m_document)
        return;
    const int page = parent.row();
    OutlineNode outline;
    // If the layout fails, an outline without children is stored instead, so the page counts as
    // read and is not laid out again at each request.
    if (!ExceptionBoundary::run([&] { outline = m_document->page(page).outline; }))
        outline = OutlineNode{QString(), page, 0, -1, {}};
    // The outline goes to the heap before it is linked, because m_parents keeps addresses and
    // those of the local variable would die with this call.
    auto node = std::make_unique<OutlineNode>(std::move(outline));
    const int children = int(node->children.size());
    std::function<void(const OutlineNode &)> link = [&](const OutlineNode &n) {
        for (const OutlineNode &c : n.children) {
            m_parents[&c] = &n;
            link(c);
        }
    };
    // beginInsertRows needs at least one row, so a page without groups is stored silently.
    if (children > 0)
        beginInsertRows(parent, 0, children - 1);
    const OutlineNode &stored = *m_read.emplace(page, std::move(node)).first->second;
    // The links must be in place before endInsertRows, as views may call parent() on the new rows
    // while it signals them.
    link(stored);
    if (children > 0)
        endInsertRows();
}

QVariant PageOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const OutlineNode *node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return node ? node->title : tr("Página %1").arg(index.row() + 1);
    case PageRole:
        return node ? node->page : index.row();
    case TopRole:
        return node ? node->top : 0.0;
    case Qt::FontRole:
        if (!node && index.row() == m_currentPage) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

} // namespace consumo
