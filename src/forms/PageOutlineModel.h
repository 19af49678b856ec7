#pragma once

#include "engine/OutlineNode.h"

#include <QAbstractItemModel>
#include <map>
#include <memory>

namespace consumo {

class PagedDocument;

// The outline of a paged document for a tree view: a node per page and,
// under it, the groups that start on that page. A page's groups are read
// (by laying the page out again) only when its node is expanded.
class PageOutlineModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role { PageRole = Qt::UserRole + 1, TopRole };  // 0-based page, mm from the top

    explicit PageOutlineModel(QObject *parent = nullptr);
    ~PageOutlineModel() override;

    void setDocument(PagedDocument *document);   // not owned
    // The page the viewer shows (0-based, -1: none); its node is drawn bold.
    void setCurrentPage(int page);
    int currentPage() const { return m_currentPage; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void documentGrew(int count);
    const OutlineNode *nodeOf(const QModelIndex &index) const;

    PagedDocument *m_document = nullptr;
    int m_pages = 0;
    int m_currentPage = -1;
    // Pages whose groups were read; nodes never move once here.
    std::map<int, std::unique_ptr<OutlineNode>> m_read;
    std::map<const OutlineNode *, const OutlineNode *> m_parents; // group node -> its parent node
};

} // namespace consumo
