#include "search/TitleSort.h"

#include "search/SearchFilter.h"

namespace consumo {

namespace {
QString part(const QString &text, qsizetype from, qsizetype to)
{
    return to > from ? text.mid(from, to - from) : QString();
}
} // namespace

QString TitleSort::rebuild(const QString &text, const QString &column)
{
    const QString where = QStringLiteral("where");
    const QString orderBy = QStringLiteral("order by");
    const QString lower = text.toLower();
    const qsizetype w = lower.indexOf(where);
    const qsizetype o = lower.indexOf(orderBy);
    const qsizetype end = text.size() - 1;   // the final line break stays out

    QString head = text;
    if (w >= 0)
        head = text.left(w);
    else if (o >= 0)
        head = text.left(o);
    // Both parts skip their keyword and the one character after it.
    const QString filter = w >= 0 ? part(text, w + where.size() + 1, o >= 0 ? o : end) : QString();
    const QString order = o >= 0 ? part(text, o + orderBy.size() + 1, end) : QString();

    QString result = head;
    if (!filter.isEmpty())
        result += QStringLiteral(" where ") + filter.trimmed();
    const QString quoted = SearchFilter::quoteIdentifier(column);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString direction = text.contains(QStringLiteral(" order by ") + quoted + ascending)
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : ascending;
    if (order != quoted)
        result += QStringLiteral(" order by ") + quoted + direction;
    return result;
}

} // namespace consumo
