#include "engine/Paginator.h"

#include "engine/DisplayFormat.h"
#include "engine/Report.h"
#include "engine/RowSource.h"
#include "engine/TextMeasurer.h"
#include "errors/ModuleError.h"

#include <QLocale>
#include <vector>

namespace consumo {

namespace {

constexpr qreal kEpsilon = 1e-6;
// Room added to an auto-sized label so that device rounding never clips its last glyph.
constexpr qreal kAutoSizeSlack = 0.2;

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull;
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    if (a.canConvert<double>() && b.canConvert<double>())
        return a.toDouble() == b.toDouble();
    return a == b;
}

class Run {
public:
    Run(Report &report, const QDateTime &now)
        : m_report(report), m_layout(report.layout()), m_rows(report.rowSource()), m_now(now)
    {
        m_rowCount = m_rows ? m_rows->rowCount() : 0;
        m_bodyBottom = m_layout.paperSize.height() - m_layout.margins.bottom() - m_layout.pageFooter.height;
    }

    PageDocument run()
    {
        m_doc.title = m_layout.title;
        m_doc.paperSize = m_layout.paperSize;
        if (m_rowCount == 0) {
            // No rows: one blank page.
            m_doc.pages.append(Page{1, {}});
            m_doc.outline.append(OutlineNode{pageTitle(1), 0, 0, -1, {}});
            return m_doc;
        }
        resolve();
        const int groups = int(m_layout.groups.size());
        startPage(0);
        for (int r = 0; r < m_rowCount; ++r) {
            const int level = r == 0 ? 0 : breakLevel(r);
            if (r > 0 && level < groups) {
                m_currentRow = r - 1;
                closeGroups(level, r - 1);
            }
            m_currentRow = r;
            if (r == 0 || level < groups)
                openGroups(level, r);
            accumulate(r);
            printBand(m_layout.detail, r);
        }
        m_currentRow = m_rowCount - 1;
        closeGroups(0, m_rowCount - 1);
        printBand(m_layout.summary, m_rowCount - 1);
        finishPage();
        return m_doc;
    }

private:
    struct SumSlot {
        int field = -1;
        int resetLevel = -1;
        double total = 0;
    };

    int column(const QString &field) const
    {
        const int c = m_rows->fieldIndex(field);
        if (c < 0)
            throw ModuleError(QStringLiteral("O relatório %1 usa o campo %2, que os dados não trazem")
                                  .arg(m_layout.name, field));
        return c;
    }

    bool ownPipeline(const LayoutElement &e) const
    {
        return e.pipeline.isEmpty() || e.pipeline.compare(m_layout.pipeline, Qt::CaseInsensitive) == 0;
    }

    void resolve()
    {
        for (const LayoutGroup &g : m_layout.groups)
            m_breakColumns.push_back(column(g.breakField));
        for (const LayoutElement *e : m_layout.allElements()) {
            if (e->kind == LayoutElement::Kind::DataField && ownPipeline(*e))
                m_columns.insert(e, column(e->field));
            if (e->kind != LayoutElement::Kind::Sum)
                continue;
            SumSlot slot;
            slot.field = column(e->field);
            if (!e->resetGroup.isEmpty()) {
                for (int g = 0; g < m_layout.groups.size(); ++g) {
                    if (m_layout.groups.at(g).name.compare(e->resetGroup, Qt::CaseInsensitive) == 0)
                        slot.resetLevel = g;
                }
                if (slot.resetLevel < 0)
                    throw ModuleError(QStringLiteral("O relatório %1 não tem o grupo %2")
                                          .arg(m_layout.name, e->resetGroup));
            }
            m_sums.insert(e, slot);
        }
    }

    int breakLevel(int row) const
    {
        for (int g = 0; g < int(m_breakColumns.size()); ++g) {
            if (!sameValue(m_rows->value(row - 1, m_breakColumns[g]), m_rows->value(row, m_breakColumns[g])))
                return g;
        }
        return int(m_breakColumns.size());
    }

    bool sameGroup(int a, int b, int level) const
    {
        for (int g = 0; g <= level; ++g) {
            if (!sameValue(m_rows->value(a, m_breakColumns[g]), m_rows->value(b, m_breakColumns[g])))
                return false;
        }
        return true;
    }

    void accumulate(int row)
    {
        for (SumSlot &slot : m_sums)
            slot.total += m_rows->value(row, slot.field).toDouble();
    }

    // ---- texts

    QVariant fieldValue(const LayoutElement &e, int row) const
    {
        if (ownPipeline(e)) {
            const int r = e.row == LayoutElement::RowChoice::First ? 0 : row;
            return m_rows->value(r, m_columns.value(&e));
        }
        int current = 0;
        const RowSource *named = m_report.namedSource(e.pipeline, &current);
        if (!named)
            return {}; // a pipeline nobody connected prints empty
        const int c = named->fieldIndex(e.field);
        return c < 0 ? QVariant() : named->value(current, c);
    }

    QString text(const LayoutElement &e, int row) const
    {
        switch (e.kind) {
        case LayoutElement::Kind::Label:
            return e.name.isEmpty() ? e.text : m_report.labelCaption(e.name);
        case LayoutElement::Kind::DataField:
            return DisplayFormat::format(fieldValue(e, row), e.format, m_locale);
        case LayoutElement::Kind::Sum:
            return DisplayFormat::format(m_sums.value(&e).total, e.format, m_locale);
        case LayoutElement::Kind::SystemVariable:
            switch (e.variable) {
            case LayoutElement::Variable::Date:
                return DisplayFormat::formatDateTime(m_now, e.format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : e.format);
            case LayoutElement::Variable::DateTime:
                return DisplayFormat::formatDateTime(
                    m_now, e.format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : e.format);
            case LayoutElement::Variable::PageNumber:
                return QString::number(m_doc.pages.size());
            }
            break;
        case LayoutElement::Kind::Rule:
        case LayoutElement::Kind::Image:
            break;
        }
        return {};
    }

    qreal wrappedHeight(const LayoutElement &e, const QString &t) const
    {
        return qMax(e.rect.height(), TextMeasurer::wrappedHeight(e.font, e.rect.width(), t));
    }

    qreal bandHeight(const LayoutBand &band, int row) const
    {
        qreal h = band.height;
        for (const LayoutElement &e : band.elements) {
            if (e.wordWrap && e.kind == LayoutElement::Kind::DataField)
                h = qMax(h, e.rect.top() + wrappedHeight(e, text(e, row)));
        }
        return h;
    }

    // ---- output

    void emitBand(const LayoutBand &band, int row, qreal top)
    {
        Page &page = m_doc.pages.last();
        for (const LayoutElement &e : band.elements) {
            PageItem item;
            item.rect = e.rect.translated(m_layout.margins.left(), top);
            item.elementName = e.name;
            switch (e.kind) {
            case LayoutElement::Kind::Rule:
                item.kind = PageItem::Kind::Rule;
                item.rect.setHeight(0);
                item.lineWidth = e.lineWidth;
                break;
            case LayoutElement::Kind::Image:
                item.kind = PageItem::Kind::Image;
                item.image = m_report.image(e.name);
                if (item.image.isNull())
                    continue;
                break;
            default: {
                item.text = text(e, row);
                if (item.text.isEmpty() && !e.background.isValid())
                    continue;
                if (e.autoSize) {
                    const qreal w = TextMeasurer::width(e.font, item.text) + kAutoSizeSlack;
                    if (e.alignment & Qt::AlignRight)
                        item.rect.setLeft(item.rect.right() - w);
                    else if (e.alignment & Qt::AlignHCenter)
                        item.rect = QRectF(item.rect.center().x() - w / 2, item.rect.top(), w, item.rect.height());
                    else
                        item.rect.setWidth(w);
                }
                if (e.wordWrap)
                    item.rect.setHeight(wrappedHeight(e, item.text));
                item.font = e.font;
                item.alignment = e.alignment;
                item.wordWrap = e.wordWrap;
                item.background = e.background;
                break;
            }
            }
            page.items.append(item);
        }
    }

    // Prints a body band, starting a new page first when it does not fit.
    // Returns the band's top.
    qreal printBand(const LayoutBand &band, int row)
    {
        if (band.isEmpty())
            return m_y;
        m_report.raiseBandBeforePrint(band.name);
        const qreal h = bandHeight(band, row);
        if (m_pageHasContent && m_y + h > m_bodyBottom + kEpsilon)
            newPage(row);
        const qreal top = m_y;
        emitBand(band, row, top);
        m_y += h;
        m_pageHasContent = true;
        return top;
    }

    QString pageTitle(int number) const { return QStringLiteral("Página %1").arg(number); }

    void startPage(int row)
    {
        const int number = int(m_doc.pages.size()) + 1;
        m_doc.pages.append(Page{number, {}});
        m_doc.outline.append(OutlineNode{pageTitle(number), number - 1, 0, -1, {}});
        m_outlinePath.assign(m_layout.groups.size(), nullptr);
        m_y = m_layout.margins.top();
        if (!m_layout.pageHeader.isEmpty()) {
            m_report.raiseBandBeforePrint(m_layout.pageHeader.name);
            const qreal h = bandHeight(m_layout.pageHeader, row);
            emitBand(m_layout.pageHeader, row, m_y);
            m_y += h;
        }
        // Groups that go on from the previous page show their headers again.
        for (int g = 0; g < m_openLevels; ++g) {
            const LayoutBand &header = m_layout.groups.at(g).header;
            if (!m_layout.groups.at(g).reprintHeader || header.isEmpty())
                continue;
            m_report.raiseBandBeforePrint(header.name);
            const qreal h = bandHeight(header, row);
            emitBand(header, row, m_y);
            m_y += h;
        }
        m_pageHasContent = false;
    }

    void finishPage()
    {
        const LayoutBand &footer = m_layout.pageFooter;
        if (footer.isEmpty())
            return;
        m_report.raiseBandBeforePrint(footer.name);
        emitBand(footer, m_currentRow, m_layout.paperSize.height() - m_layout.margins.bottom() - footer.height);
    }

    void newPage(int row)
    {
        finishPage();
        startPage(row);
    }

    // ---- groups

    qreal headersHeight(int from, int to, int row) const
    {
        qreal h = 0;
        for (int g = from; g < to; ++g)
            h += bandHeight(m_layout.groups.at(g).header, row);
        return h;
    }

    qreal footersHeight(int from, int to, int row) const
    {
        qreal h = 0;
        for (int g = from; g < to; ++g)
            h += bandHeight(m_layout.groups.at(g).footer, row);
        return h;
    }

    // Height of the whole group of `level` that starts at `row`.
    qreal groupHeight(int level, int row) const
    {
        const int groups = int(m_layout.groups.size());
        qreal h = headersHeight(level, groups, row);
        int last = row;
        for (int i = row; i < m_rowCount && sameGroup(i, row, level); ++i) {
            if (i > row) {
                const int inner = breakLevel(i);
                if (inner < groups)
                    h += footersHeight(inner, groups, i - 1) + headersHeight(inner, groups, i);
            }
            h += bandHeight(m_layout.detail, i);
            last = i;
        }
        return h + footersHeight(level, groups, last);
    }

    qreal freshPageRoom(int level, int row) const
    {
        qreal top = m_layout.margins.top() + bandHeight(m_layout.pageHeader, row);
        for (int g = 0; g < level; ++g) {
            if (m_layout.groups.at(g).reprintHeader)
                top += bandHeight(m_layout.groups.at(g).header, row);
        }
        return m_bodyBottom - top;
    }

    // A group never starts with its header alone at the foot of a page, and a
    // keep-together group moves whole to the next page when it fits there.
    void makeRoomForGroups(int level, int row)
    {
        if (!m_pageHasContent)
            return;
        const int groups = int(m_layout.groups.size());
        qreal need = headersHeight(level, groups, row) + bandHeight(m_layout.detail, row);
        for (int g = level; g < groups; ++g) {
            if (!m_layout.groups.at(g).keepTogether)
                continue;
            const qreal whole = headersHeight(level, g, row) + groupHeight(g, row);
            if (whole - headersHeight(level, g, row) <= freshPageRoom(g, row) + kEpsilon)
                need = qMax(need, whole);
        }
        if (m_y + need > m_bodyBottom + kEpsilon)
            newPage(row);
    }

    void openGroups(int level, int row)
    {
        const int groups = int(m_layout.groups.size());
        for (SumSlot &slot : m_sums) {
            if (slot.resetLevel >= level)
                slot.total = 0;
        }
        makeRoomForGroups(level, row);
        for (int g = level; g < groups; ++g) {
            const LayoutBand &header = m_layout.groups.at(g).header;
            const qreal top = printBand(header, row);
            addOutlineNode(g, row, top);
            m_openLevels = g + 1;
        }
    }

    void closeGroups(int level, int row)
    {
        for (int g = int(m_layout.groups.size()) - 1; g >= level; --g) {
            printBand(m_layout.groups.at(g).footer, row);
            m_openLevels = g;
        }
    }

    void addOutlineNode(int level, int row, qreal top)
    {
        // The group's title: the first data field of its header, else its break value.
        QString title;
        for (const LayoutElement &e : m_layout.groups.at(level).header.elements) {
            if (e.kind == LayoutElement::Kind::DataField) {
                title = text(e, row);
                break;
            }
        }
        if (title.isEmpty())
            title = DisplayFormat::plain(m_rows->value(row, m_breakColumns[level]), m_locale);
        OutlineNode node{title, int(m_doc.pages.size()) - 1, top, level, {}};
        OutlineNode *parent = &m_doc.outline.last();
        for (int g = level - 1; g >= 0; --g) {
            if (m_outlinePath[g]) {
                parent = m_outlinePath[g];
                break;
            }
        }
        parent->children.append(node);
        m_outlinePath[level] = &parent->children.last();
        for (size_t g = level + 1; g < m_outlinePath.size(); ++g)
            m_outlinePath[g] = nullptr;
    }

    Report &m_report;
    const Layout &m_layout;
    const RowSource *m_rows;
    const QDateTime m_now;
    const QLocale m_locale;
    int m_rowCount = 0;
    int m_currentRow = 0;
    std::vector<int> m_breakColumns;
    QHash<const LayoutElement *, SumSlot> m_sums;
    QHash<const LayoutElement *, int> m_columns; // data fields of the layout's own rows

    PageDocument m_doc;
    qreal m_y = 0;
    qreal m_bodyBottom = 0;
    bool m_pageHasContent = false;
    int m_openLevels = 0;
    std::vector<OutlineNode *> m_outlinePath; // last group node per level on this page
};

} // namespace

PageDocument Paginator::paginate(Report &report, const QDateTime &now)
{
    return Run(report, now).run();
}

} // namespace consumo
