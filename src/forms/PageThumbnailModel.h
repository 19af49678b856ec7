#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <list>

namespace consumo {

class PagedDocument;

// Small pictures of the pages of a paged document, one row per page counted
// so far. A picture is drawn when a view asks for it; the last few drawn
// are kept.
class PageThumbnailModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int Width = 120;   // px of a picture
    static constexpr int KeptPictures = 24;

    explicit PageThumbnailModel(QObject *parent = nullptr);

    void setDocument(PagedDocument *document);   // not owned
    QSize pictureSize() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void documentGrew(int count);
    QImage picture(int page) const;

    PagedDocument *m_document = nullptr;
    int m_pages = 0;
    mutable std::list<std::pair<int, QImage>> m_kept; // most recently used first
};

} // namespace consumo
