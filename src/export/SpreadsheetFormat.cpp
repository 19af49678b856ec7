/*
 * Translates display masks into spreadsheet number formats. kindOf() sorts a mask by the
 * placeholders and letters outside its quotes; fromDisplayFormat() picks the numeric or the date
 * translation by that, and decimalsOf() asks it too, so they agree on which masks are numeric.
 * Both translations split off quoted text and write it through literal(), which keeps its letters
 * from being read as format codes.
 */
#include "export/SpreadsheetFormat.h"

#include <QStringList>
#include <algorithm>

namespace consumo {

namespace {

bool isDigitPlaceholder(QChar c) { return c == u'0' || c == u'#'; }

// A run of a mask: quoted text, whose letters are never placeholders, or the rest.
struct MaskPart {
    QString text;
    bool quoted = false;
};

// Either quote character opens a run that only the same one closes, so the other kind inside it is
// plain text. The quotes themselves are dropped, and a run left open reaches to the end of the
// mask and counts as quoted.
QList<MaskPart> splitQuoted(const QString &mask)
{
    QList<MaskPart> parts;
    QChar quote;
    QString current;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote) {
                parts.append({current, true});
                current.clear();
                quote = QChar();
            } else {
                current += c;
            }
        } else if (c == u'"' || c == u'\'') {
            if (!current.isEmpty())
                parts.append({current, false});
            current.clear();
            quote = c;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        parts.append({current, !quote.isNull()});
    return parts;
}

// Lets a mask be judged by its codes alone: in "dd/mm/yyyy 'hs'" the quoted letters do not make it
// a date with time.
QString unquotedText(const QString &mask)
{
    QString out;
    for (const MaskPart &p : splitQuoted(mask)) {
        if (!p.quoted)
            out += p.text;
    }
    return out;
}

// The text a piece of mask shows, quotes taken off.
QString literalText(const QString &mask)
{
    QString text;
    for (const MaskPart &p : splitQuoted(mask))
        text += p.text;
    return text;
}

// Literal text as a spreadsheet format writes it.
QString literal(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Characters a spreadsheet format shows as they are; anything else is quoted.
    static const QString bare = QStringLiteral("$-+/():!^&'~{}<>= ");
    // One character outside the list puts the whole text in quotes: "R$ " is quoted for its R,
    // while "-" stays bare, which numberFormatOf() needs for its comparison.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return bare.contains(c); }))
        return text;
    QString escaped = text;
    escaped.replace(u'"', QLatin1String("\"\""));
    return u'"' + escaped + u'"';
}

// One section of a numeric mask as a spreadsheet section: the literal text
// around the digits kept, the digit pattern rewritten ("#,0.00" -> "#,##0.00").
QString numberSection(const QString &section)
{
    int first = -1;
    int last = -1;
    QChar quote;
    // Looks for the first and last placeholder outside quotes, so a 0 within quoted text stays
    // text.
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (isDigitPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) // a section of text alone
        return literal(literalText(section));
    // A separator right before the first placeholder belongs to the pattern, not to the prefix,
    // where it would become literal text: ".00" is taken whole and gives "#.00".
    while (first > 0 && (section.at(first - 1) == u',' || section.at(first - 1) == u'.'))
        --first;
    const QString prefix = literalText(section.left(first));
    const QString suffix = literalText(section.mid(last + 1));

    const QString pattern = section.mid(first, last - first + 1);
    const qsizetype point = pattern.indexOf(u'.');
    const QString integer = point < 0 ? pattern : pattern.left(point);
    const QString fraction = point < 0 ? QString() : pattern.mid(point + 1);
    const int minInteger = int(integer.count(u'0'));
    const int minDecimals = int(fraction.count(u'0'));
    const int maxDecimals = minDecimals + int(fraction.count(u'#'));

    QString digits;
    if (integer.contains(u',')) {
        // A comma anywhere in the integer part asks for thousands, and at least four places are
        // needed to show the separator. "#,0" has one 0, so the width is 4, the digits are "###0"
        // and the comma goes in at 1: "#,##0". Inserting from the right leaves the positions still
        // to come unchanged.
        const int width = qMax(4, minInteger);
        digits = QString(width - minInteger, u'#') + QString(minInteger, u'0');
        for (int i = width - 3; i > 0; i -= 3)
            digits.insert(i, u',');
    } else {
        // Without a comma, only the zeros count; a pattern of # alone comes down to a single one.
        digits = minInteger > 0 ? QString(minInteger, u'0') : QStringLiteral("#");
    }
    if (maxDecimals > 0)
        digits += u'.' + QString(minDecimals, u'0') + QString(maxDecimals - minDecimals, u'#');
    return literal(prefix) + digits + literal(suffix);
}

// Translates the sections one by one. For "#,0.00;-#,0.00" they become "#,##0.00" and "-#,##0.00";
// the second is the first behind a minus sign, so only "#,##0.00" is left.
QString numberFormatOf(const QString &mask)
{
    const QStringList sections = mask.split(u';');
    QStringList out;
    for (const QString &s : sections)
        out << numberSection(s);
    // A negative section that is the positive one behind a minus sign is what
    // a spreadsheet does by itself.
    if (out.size() == 2 && out.at(1) == u'-' + out.at(0))
        out.removeLast();
    // Sections go by position, so empty ones are dropped only at the end and one in the middle
    // stays. The first is kept even when empty.
    while (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    return out.join(u';');
}

QString dateFormatOf(const QString &mask)
{
    QString out;
    for (const MaskPart &p : splitQuoted(mask)) {
        if (p.quoted) {
            out += literal(p.text);
            continue;
        }
        for (QChar c : p.text) {
            const QChar lower = c.toLower();
            // Masks write minutes as n, while a spreadsheet uses m for both and tells minutes from
            // months by the hours or seconds beside them: "hh:nn" becomes "hh:mm".
            if (lower == u'n')
                out += u'm';
            else if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's')
                out += lower;
            else
                out += c;
        }
    }
    return out;
}

} // namespace

// The order of the tests decides. A digit placeholder outweighs letters, and the time letters come
// before the date letters because "dd/mm/yyyy hh:nn" has both. A mask of time alone is DateTime as
// well, and an m by itself means months.
ExportColumn::Kind SpreadsheetFormat::kindOf(const QString &displayFormat)
{
    const QString text = unquotedText(displayFormat).toLower();
    if (text.contains(u'0') || text.contains(u'#'))
        return ExportColumn::Kind::Number;
    if (text.contains(u'h') || text.contains(u'n') || text.contains(u's'))
        return ExportColumn::Kind::DateTime;
    if (text.contains(u'd') || text.contains(u'm') || text.contains(u'y'))
        return ExportColumn::Kind::Date;
    return ExportColumn::Kind::Plain;
}

QString SpreadsheetFormat::fromDisplayFormat(const QString &displayFormat)
{
    switch (kindOf(displayFormat)) {
    case ExportColumn::Kind::Number:
        return numberFormatOf(displayFormat);
    case ExportColumn::Kind::Date:
    case ExportColumn::Kind::DateTime:
        return dateFormatOf(displayFormat);
    case ExportColumn::Kind::Plain:
        break;
    }
    return {};
}

void SpreadsheetFormat::decimalsOf(const QString &displayFormat, int *minDecimals, int *maxDecimals)
{
    *minDecimals = 0;
    *maxDecimals = -1;
    if (kindOf(displayFormat) != ExportColumn::Kind::Number)
        return;
    const QString section = unquotedText(displayFormat.section(u';', 0, 0));
    const qsizetype point = section.indexOf(u'.');
    int min = 0;
    int max = 0;
    if (point >= 0) {
        // Counting ends at the first character that is no placeholder, so "0.00 %" gives 2 and 2.
        // A numeric mask without a point gives 0 and 0, which rounds to whole numbers, unlike the
        // -1 left for other masks.
        for (qsizetype i = point + 1; i < section.size() && isDigitPlaceholder(section.at(i)); ++i) {
            ++max;
            min += section.at(i) == u'0' ? 1 : 0;
        }
    }
    *minDecimals = min;
    *maxDecimals = max;
}

QString SpreadsheetFormat::dateFormat() { return QStringLiteral("dd/mm/yyyy"); }

// The mm after hh reads as minutes.
QString SpreadsheetFormat::dateTimeFormat() { return QStringLiteral("dd/mm/yyyy hh:mm:ss"); }

} // namespace consumo
