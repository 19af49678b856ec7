#include "engine/Paginator.h"

#include "engine/DisplayFormat.h"
#include "engine/Report.h"
#include "engine/RowSource.h"
#include "engine/TextMeasurer.h"
#include "base/ModuleError.h"

#include <QLocale>
#include <vector>

namespace consumo {

namespace {

constexpr qreal kEpsilon = 1e-6;
// Room added to an auto-sized label so that device rounding never clips its last glyph.
constexpr qreal kAutoSizeSlack = 0.2;
// The smallest size a printed line shrinks to before its end is cut: small
// print, but whole document numbers such as "DEV 2026/469" in their column.
constexpr qreal kFloorPoints = 5.0;
// What an element keeps of the texts it measured: at most this many texts,
// none longer than this.
constexpr qsizetype kMostKeptTexts = 4096;
constexpr qsizetype kLongestKeptText = 128;

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull;
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    // Codes are whole numbers wider than a double holds exactly: two codes
    // one apart above 2^53 are two groups.
    const auto whole = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt:
        case QMetaType::LongLong: case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    };
    if (whole(a) && whole(b))
        return a.toLongLong() == b.toLongLong();
    if (a.canConvert<double>() && b.canConvert<double>())
        return a.toDouble() == b.toDouble();
    return a == b;
}

QString pageTitle(int number) { return QStringLiteral("Página %1").arg(number); }

} // namespace

// The paginator's working state. What must survive from one page to the next
// lives in the checkpoint; the rest belongs to the page being laid out.
class Paginator::Run {
public:
    using Step = PageCheckpoint::Step;

    Run(Report &report, const QDateTime &now)
        : m_report(report), m_layout(report.layout()), m_rows(report.rowSource()), m_now(now)
    {
        m_hasRows = m_rows && m_rows->hasRow(0);
        m_groups = int(m_layout.groups.size());
        m_bodyBottom = m_layout.paperSize.height() - m_layout.margins.bottom() - m_layout.pageFooter.height;
        if (m_hasRows)
            resolve();
    }

    PageCheckpoint start() const
    {
        PageCheckpoint at;
        at.sums = QVarLengthArray<double, 8>(qsizetype(m_sumSlots.size()), 0.0);
        at.state = m_report.state();
        return at;
    }

    LaidOutPage layOut(PageCheckpoint &at)
    {
        Q_ASSERT(!at.atEnd());
        m_report.restoreState(at.state);
        m_sums = at.sums;
        m_openLevels = at.openLevels;
        m_currentRow = at.currentRow;
        m_pageNumber = at.pageNumber;
        m_out = LaidOutPage{Page{m_pageNumber, {}}, OutlineNode{pageTitle(m_pageNumber), m_pageNumber - 1, 0, -1, {}}};
        if (!m_hasRows) {
            // No rows: one blank page.
            at.step = Step::End;
            return std::move(m_out);
        }

        startPage(at.headerRow);
        m_skipBandEvent = at.insideBand;
        if (run(at)) {
            at.step = Step::End;
            at.state = m_report.state();
        }
        return std::move(m_out);
    }

private:
    struct SumSlot {
        int field = -1;
        int resetLevel = -1;
    };

    // Takes the steps from `at` on until the page is full (false: `at` is
    // then where the next page starts) or the report ends (true).
    bool run(PageCheckpoint &at)
    {
        for (;;) {
            switch (at.step) {
            case Step::BeginRow:
                if (!m_rows->hasRow(at.row)) {
                    // The rows end: from here on `at.row` is one past the last.
                    m_currentRow = at.row - 1;
                    at.level = qint16(m_groups - 1);
                    at.step = Step::CloseAll;
                    break;
                }
                at.breakLevel = qint16(at.row == 0 ? 0 : breakLevel(at.row));
                if (at.row > 0 && at.breakLevel < m_groups) {
                    m_currentRow = at.row - 1;
                    at.level = qint16(m_groups - 1);
                    at.step = Step::CloseGroup;
                } else {
                    at.step = Step::OpenGroups;
                }
                break;
            case Step::CloseGroup:
                if (at.level < at.breakLevel) {
                    at.step = Step::OpenGroups;
                    break;
                }
                if (!place(m_layout.groups.at(at.level).footer, at.row - 1))
                    return breakPage(at, at.row - 1, true);
                m_openLevels = at.level;
                --at.level;
                break;
            case Step::OpenGroups:
                m_currentRow = at.row;
                if (at.row == 0 || at.breakLevel < m_groups) {
                    for (int i = 0; i < int(m_sumSlots.size()); ++i) {
                        if (m_sumSlots[i].resetLevel >= at.breakLevel)
                            m_sums[i] = 0;
                    }
                    at.step = Step::MakeRoom;
                } else {
                    at.step = Step::Accumulate;
                }
                break;
            case Step::MakeRoom:
                if (!roomForGroups(at.breakLevel, at.row))
                    return breakPage(at, at.row, false);
                at.level = at.breakLevel;
                at.step = Step::GroupHeader;
                break;
            case Step::GroupHeader: {
                if (at.level >= m_groups) {
                    at.step = Step::Accumulate;
                    break;
                }
                qreal top = 0;
                if (!place(m_layout.groups.at(at.level).header, at.row, &top))
                    return breakPage(at, at.row, true);
                addOutlineNode(at.level, at.row, top);
                m_openLevels = at.level + 1;
                ++at.level;
                break;
            }
            case Step::Accumulate:
                for (int i = 0; i < int(m_sumSlots.size()); ++i)
                    m_sums[i] += m_rows->value(at.row, m_sumSlots[i].field).toDouble();
                at.step = Step::Detail;
                break;
            case Step::Detail:
                if (!place(m_layout.detail, at.row))
                    return breakPage(at, at.row, true);
                ++at.row;
                at.step = Step::BeginRow;
                break;
            case Step::CloseAll:
                if (at.level < 0) {
                    at.step = Step::Summary;
                    break;
                }
                if (!place(m_layout.groups.at(at.level).footer, at.row - 1))
                    return breakPage(at, at.row - 1, true);
                m_openLevels = at.level;
                --at.level;
                break;
            case Step::Summary:
                if (!place(m_layout.summary, at.row - 1))
                    return breakPage(at, at.row - 1, true);
                at.step = Step::Finish;
                break;
            case Step::Finish:
                finishPage();
                return true;
            case Step::End:
                return true;
            }
        }
    }

    // Ends the page; `at` keeps the step that did not fit, to be taken again
    // at the top of the next page.
    bool breakPage(PageCheckpoint &at, int headerRow, bool insideBand)
    {
        finishPage();
        at.pageNumber = m_pageNumber + 1;
        at.headerRow = headerRow;
        at.insideBand = insideBand;
        at.currentRow = m_currentRow;
        at.openLevels = qint16(m_openLevels);
        at.sums = m_sums;
        at.state = m_report.state();
        return false;
    }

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
                for (int g = 0; g < m_groups; ++g) {
                    if (m_layout.groups.at(g).name.compare(e->resetGroup, Qt::CaseInsensitive) == 0)
                        slot.resetLevel = g;
                }
                if (slot.resetLevel < 0)
                    throw ModuleError(QStringLiteral("O relatório %1 não tem o grupo %2")
                                          .arg(m_layout.name, e->resetGroup));
            }
            m_sumIndex.insert(e, int(m_sumSlots.size()));
            m_sumSlots.push_back(slot);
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
            return DisplayFormat::format(m_sums.at(m_sumIndex.value(&e)), e.format, m_locale);
        case LayoutElement::Kind::SystemVariable:
            switch (e.variable) {
            case LayoutElement::Variable::Date:
                return DisplayFormat::formatDateTime(m_now, e.format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : e.format);
            case LayoutElement::Variable::DateTime:
                return DisplayFormat::formatDateTime(
                    m_now, e.format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : e.format);
            case LayoutElement::Variable::PageNumber:
                return QString::number(m_pageNumber);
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
        QList<PageItem> &items = m_out.page.items;
        // Texts that repeat are kept with what they measured: labels (a
        // group's captions print with every group), and what prints row after
        // row or page after page; a group's own values are new each time.
        const bool repeats =
            &band == &m_layout.detail || &band == &m_layout.pageHeader || &band == &m_layout.pageFooter;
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
                item.font = e.font;
                Measured unkept;
                const bool keep = (repeats || e.kind == LayoutElement::Kind::Label) && !e.wordWrap;
                Measured *known = keep ? measured(e, item.text) : nullptr;
                if (!known)
                    known = &unkept;
                if (e.autoSize) {
                    // Grows with its text, but not past the printable area.
                    const qreal left = e.rect.left();
                    const qreal right = e.rect.right();
                    qreal room = m_layout.printableWidth() - left;
                    if (e.alignment & Qt::AlignRight)
                        room = right;
                    else if (e.alignment & Qt::AlignHCenter)
                        room = 2 * qMin(e.rect.center().x(), m_layout.printableWidth() - e.rect.center().x());
                    if (known->natural < 0)
                        known->natural = TextMeasurer::width(e.font, item.text);
                    const qreal w = qMin(room, known->natural + kAutoSizeSlack);
                    if (e.alignment & Qt::AlignRight)
                        item.rect.setLeft(item.rect.right() - w);
                    else if (e.alignment & Qt::AlignHCenter)
                        item.rect = QRectF(item.rect.center().x() - w / 2, item.rect.top(), w, item.rect.height());
                    else
                        item.rect.setWidth(w);
                }
                if (e.wordWrap) {
                    item.rect.setHeight(wrappedHeight(e, item.text));
                } else {
                    // A line that does not fit its box shrinks, then loses its end, never its beginning.
                    if (known->box != item.rect.width()) {
                        known->line = TextMeasurer::fitLine(e.font, item.text, item.rect.width(), kFloorPoints);
                        known->box = item.rect.width();
                    }
                    item.font = known->line.font;
                    item.text = known->line.text;
                }
                item.alignment = e.alignment;
                item.wordWrap = e.wordWrap;
                item.background = e.background;
                break;
            }
            }
            items.append(item);
        }
    }

    // What an element's text measured. Report texts repeat (codes, names,
    // units, values) and measuring is most of the layout's work: each element
    // keeps what its texts measured at its font, since the same font, text
    // and box always measure and fit the same.
    struct Measured {
        qreal natural = -1; // the text's width; -1: not measured yet
        qreal box = -1;     // the width `line` was fitted to; -1: none yet
        TextMeasurer::Line line;
    };
    struct ElementTexts {
        QFont font;
        QHash<QString, Measured> texts;
    };

    // Null for a text too long to keep. Bounded by count and length, so the
    // memory stays small and fixed whatever the report's size; where texts
    // never repeat, each is measured once, as it would be without it.
    Measured *measured(const LayoutElement &e, const QString &text)
    {
        if (text.size() > kLongestKeptText)
            return nullptr;
        ElementTexts &element = m_measured[&e];
        if (!(element.font == e.font) || element.texts.size() >= kMostKeptTexts) {
            element.font = e.font;
            element.texts.clear();
        }
        return &element.texts[text];
    }

    // Prints a body band where the page goes on; false when it does not fit
    // (its event has run then, and runs no more when the band is placed at
    // the top of the next page).
    bool place(const LayoutBand &band, int row, qreal *top = nullptr)
    {
        if (top)
            *top = m_y;
        if (band.isEmpty())
            return true;
        if (m_skipBandEvent)
            m_skipBandEvent = false;
        else
            m_report.raiseBandBeforePrint(band.name);
        const qreal h = bandHeight(band, row);
        if (m_pageHasContent && m_y + h > m_bodyBottom + kEpsilon)
            return false;
        emitBand(band, row, m_y);
        m_y += h;
        m_pageHasContent = true;
        return true;
    }

    void startPage(int row)
    {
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

    // Height of the whole group of `level` that starts at `row`, or a height
    // a point or more above `limit` (well past any rounding) as soon as it is
    // known to pass it: the rows read ahead are about a page's, however long
    // the group.
    qreal groupHeight(int level, int row, qreal limit) const
    {
        qreal h = headersHeight(level, m_groups, row);
        int last = row;
        for (int i = row; h <= limit + 1 && m_rows->hasRow(i) && sameGroup(i, row, level); ++i) {
            if (i > row) {
                const int inner = breakLevel(i);
                if (inner < m_groups)
                    h += footersHeight(inner, m_groups, i - 1) + headersHeight(inner, m_groups, i);
            }
            h += bandHeight(m_layout.detail, i);
            last = i;
        }
        return h + footersHeight(level, m_groups, last);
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
    // False when the groups opening at `row` need a new page.
    bool roomForGroups(int level, int row) const
    {
        if (!m_pageHasContent)
            return true;
        qreal need = headersHeight(level, m_groups, row) + bandHeight(m_layout.detail, row);
        for (int g = level; g < m_groups; ++g) {
            if (!m_layout.groups.at(g).keepTogether)
                continue;
            const qreal room = freshPageRoom(g, row);
            const qreal whole = headersHeight(level, g, row) + groupHeight(g, row, room);
            if (whole - headersHeight(level, g, row) <= room + kEpsilon)
                need = qMax(need, whole);
        }
        return m_y + need <= m_bodyBottom + kEpsilon;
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
        OutlineNode node{title, m_pageNumber - 1, top, level, {}};
        OutlineNode *parent = &m_out.outline;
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
    bool m_hasRows = false;
    int m_groups = 0;
    qreal m_bodyBottom = 0;
    std::vector<int> m_breakColumns;
    std::vector<SumSlot> m_sumSlots;
    QHash<const LayoutElement *, int> m_sumIndex; // sum element -> its slot
    QHash<const LayoutElement *, int> m_columns;  // data fields of the layout's own rows
    QHash<const LayoutElement *, ElementTexts> m_measured;

    // Carried from page to page through the checkpoint.
    QVarLengthArray<double, 8> m_sums;
    int m_openLevels = 0;
    int m_currentRow = 0;
    int m_pageNumber = 1;

    // The page being laid out.
    LaidOutPage m_out;
    qreal m_y = 0;
    bool m_pageHasContent = false;
    bool m_skipBandEvent = false;
    std::vector<OutlineNode *> m_outlinePath; // last group node per level on this page
};

Paginator::Paginator(Report &report, const QDateTime &now)
    : m_run(std::make_unique<Run>(report, now))
{
}

Paginator::~Paginator() = default;

PageCheckpoint Paginator::start() const
{
    return m_run->start();
}

LaidOutPage Paginator::layOut(PageCheckpoint &at)
{
    return m_run->layOut(at);
}

} // namespace consumo
