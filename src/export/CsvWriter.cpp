#include "export/CsvWriter.h"

#include "export/ExportCell.h"
#include "export/ExportError.h"

#include "base/SafeFileWriter.h"

#include <QFileDevice>
#include <QRegularExpression>
#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace consumo {

namespace {

constexpr qint64 kProgressEvery = 4096;

// Bytes gathered in a fixed buffer and handed to the device in large blocks.
class CsvBuffer {
public:
    CsvBuffer(QIODevice &out, QString path)
        : m_out(out), m_path(std::move(path)), m_data(kCapacity, Qt::Uninitialized) {}

    void append(const char *data, qsizetype size)
    {
        char *p = reserve(size);
        std::memcpy(p, data, size_t(size));
        m_size += size;
    }
    void append(char c) { *reserve(1) = c; ++m_size; }

    // Room for at least size more bytes.
    char *reserve(qsizetype size)
    {
        if (m_size + size > m_data.size()) {
            flush();
            if (size > m_data.size())
                m_data.resize(size);
        }
        return m_data.data() + m_size;
    }
    void grow(qsizetype size) { m_size += size; }

    void flush()
    {
        if (m_size > 0 && m_out.write(m_data.constData(), m_size) != m_size)
            throw OutputFileError(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(m_path, m_out.errorString()),
                                  m_path);
        m_size = 0;
    }

private:
    static constexpr qsizetype kCapacity = 256 * 1024;
    QIODevice &m_out;
    QString m_path;
    QByteArray m_data;
    qsizetype m_size = 0;
};

char *putDigits(char *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// "dd/mm/yyyy", or "dd/mm/yyyy hh:mm:ss" with a time; at most 21 bytes.
qsizetype putDate(char *out, const QDate &date, const QTime *time)
{
    char *p = out;
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    p = putDigits(p, d, 2);
    *p++ = '/';
    p = putDigits(p, m, 2);
    *p++ = '/';
    if (y < 0) {
        *p++ = '-';
        y = -y;
    }
    p = putDigits(p, y, y > 9999 ? 5 : 4);
    if (time) {
        *p++ = ' ';
        p = putDigits(p, time->hour(), 2);
        *p++ = ':';
        p = putDigits(p, time->minute(), 2);
        *p++ = ':';
        p = putDigits(p, time->second(), 2);
    }
    return p - out;
}

// The text of the last date of a column: most date columns repeat one date
// (the period's ends) on every row.
struct DateText {
    QDate date;
    char text[24];
    qsizetype length = 0;
};

void appendDate(CsvBuffer &buf, DateText &last, const QDate &date)
{
    if (date != last.date || last.length == 0) {
        last.date = date;
        last.length = putDate(last.text, date, nullptr);
    }
    buf.append(last.text, last.length);
}

// Every digit that tells the number apart from its neighbours, in fixed
// notation, with a decimal comma.
void appendNumber(CsvBuffer &buf, double value)
{
    // Codes and whole amounts: integer digits are much cheaper to make.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        char *p = buf.reserve(24);
        buf.grow(std::to_chars(p, p + 24, qint64(value)).ptr - p);
        return;
    }
    constexpr qsizetype room = 330; // the longest fixed form of a double
    char *p = buf.reserve(room);
    const auto result = std::to_chars(p, p + room, value, std::chars_format::fixed);
    for (char *c = p; c != result.ptr; ++c) {
        if (*c == '.') {
            *c = ',';
            break;
        }
    }
    buf.grow(result.ptr - p);
}

// A number as its column prints it: rounded to the decimals of its display
// format, as the report rounds (to the nearest of the value's exact binary
// form), with trailing zeros kept down to the format's least decimals; never
// a negative zero.
void appendRounded(CsvBuffer &buf, double value, int minDecimals, int maxDecimals)
{
    constexpr qsizetype room = 330 + 32;
    char *p = buf.reserve(room);
    auto result = std::to_chars(p, p + room, value, std::chars_format::fixed, maxDecimals);
    char *end = result.ptr;
    char *point = std::find(p, end, '.');
    if (point != end) {
        char *keep = point + 1 + minDecimals;
        while (end > keep && end[-1] == '0')
            --end;
        if (end == point + 1)
            end = point;
        else
            *point = ',';
    }
    if (*p == '-' && std::all_of(p + 1, end, [](char c) { return c == '0' || c == ','; })) {
        std::memmove(p, p + 1, size_t(end - p - 1));
        --end;
    }
    buf.grow(end - p);
}

void appendInteger(CsvBuffer &buf, qint64 value)
{
    char *p = buf.reserve(24);
    buf.grow(std::to_chars(p, p + 24, value).ptr - p);
}

// Whether a spreadsheet would read the text as a formula: its first
// character, past any zero-width no-break spaces, is one that starts a formula
// or a field a spreadsheet trims. A text that is a plain decimal number is a
// number, never a formula.
bool startsFormula(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QChar(0xFEFF))
        ++i;
    if (i == text.size())
        return false;
    switch (text.at(i).unicode()) {
    case u'=':
    case u'+':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    case u'-': {
        static const QRegularExpression number(QStringLiteral("^-[0-9]+([.,][0-9]+)?$"));
        return !number.match(text).hasMatch();
    }
    default:
        return false;
    }
}

// Text as UTF-8, quoted when it holds a separator, a quote or a line break.
void appendText(CsvBuffer &buf, QStringEncoder &utf8, QStringView text)
{
    const qsizetype room = utf8.requiredSpace(text.size());
    char *start = buf.reserve(2 * room + 2);
    char *end = start;
    const char16_t *c = text.utf16();
    const char16_t *stop = c + text.size();
    while (c != stop && *c < 0x80) // most text is ASCII, at least in part
        *end++ = char(*c++);
    if (c != stop)
        end = utf8.appendToBuffer(end, QStringView(c, stop));
    qsizetype quotes = 0;
    bool quote = false;
    for (const char *c = start; c != end; ++c) {
        // UTF-8 never uses these bytes inside a longer character.
        switch (*c) {
        case '"':
            ++quotes;
            [[fallthrough]];
        case ';':
        case '\r':
        case '\n':
            quote = true;
            break;
        default:
            break;
        }
    }
    if (!quote) {
        buf.grow(end - start);
        return;
    }
    // Move the text right to make room for the opening quote and the doubled
    // ones, from the back, so each byte moves once.
    char *from = end;
    char *to = end + quotes + 1;
    *to = '"';
    while (from != start) {
        --from;
        *--to = *from;
        if (*from == '"')
            *--to = '"';
    }
    *start = '"';
    buf.grow(end + quotes + 2 - start);
}

// A text cell a spreadsheet reads as text: one that would start a formula
// goes behind an apostrophe, which a spreadsheet takes as "text follows".
void appendTextCell(CsvBuffer &buf, QStringEncoder &utf8, QStringView text)
{
    if (startsFormula(text))
        appendText(buf, utf8, QLatin1Char('\'') + text.toString());
    else
        appendText(buf, utf8, text);
}

void appendCell(CsvBuffer &buf, QStringEncoder &utf8, DateText &lastDate, const ExportCell &cell,
                const ExportColumn &column)
{
    const ExportColumn::Kind kind = column.kind;
    if (column.maxDecimals >= 0 && (cell.type == ExportCell::Type::Number || cell.type == ExportCell::Type::NumericText)) {
        appendRounded(buf, cell.number, column.minDecimals, column.maxDecimals);
        return;
    }
    switch (cell.type) {
    case ExportCell::Type::Empty:
        return;
    case ExportCell::Type::Integer:
        appendInteger(buf, cell.integer);
        return;
    case ExportCell::Type::Number:
        appendNumber(buf, cell.number);
        return;
    case ExportCell::Type::NumericText: {
        QString text = cell.text().toString();
        text.replace(u'.', u',');
        appendText(buf, utf8, text);
        return;
    }
    case ExportCell::Type::Date:
        appendDate(buf, lastDate, cell.date);
        return;
    case ExportCell::Type::DateTime: {
        // A date column shows a timestamp at midnight as the date alone.
        if (kind == ExportColumn::Kind::Date && cell.time == QTime(0, 0)) {
            appendDate(buf, lastDate, cell.date);
            return;
        }
        char *p = buf.reserve(24);
        buf.grow(putDate(p, cell.date, &cell.time));
        return;
    }
    case ExportCell::Type::Text:
        appendTextCell(buf, utf8, cell.text());
        return;
    }
}

} // namespace

CsvWriter::CsvWriter(QList<ExportColumn> columns)
    : m_columns(std::move(columns))
{
}

qint64 CsvWriter::write(ExportRows &rows, const QString &path)
{
    SafeFileWriter out = SafeFileWriter::forPath(path);
    return write(rows, out);
}

qint64 CsvWriter::write(ExportRows &rows, SafeFileWriter &out)
{
    try {
        out.open();
        const qint64 written = write(rows, out.device(), out.path());
        out.commit();
        return written;
    } catch (const FileWriteError &e) {
        throw OutputFileError(e);
    }
}

qint64 CsvWriter::write(ExportRows &rows, QIODevice &out, const QString &name)
{
    const QList<int> fields = rows.fieldIndexes(m_columns);
    const auto *file = qobject_cast<const QFileDevice *>(&out);
    CsvBuffer buf(out, !name.isEmpty() ? name : file ? file->fileName() : QStringLiteral("CSV"));
    // A U+FEFF at the start of a text is part of the text, never a header to drop.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);

    buf.append("\xEF\xBB\xBF", 3);
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (c > 0)
            buf.append(';');
        appendTextCell(buf, utf8, m_columns.at(c).header);
    }
    buf.append("\r\n", 2);

    std::vector<DateText> lastDates(size_t(m_columns.size()));
    qint64 count = 0;
    while (rows.next()) {
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            if (c > 0)
                buf.append(';');
            const ExportColumn &column = m_columns.at(c);
            const QVariant value = rows.value(fields.at(c));
            appendCell(buf, utf8, lastDates[size_t(c)], ExportCell::from(value, column.kind), column);
        }
        buf.append("\r\n", 2);
        if (++count % kProgressEvery == 0 && m_progress)
            m_progress(count);
    }
    buf.flush();
    if (m_progress)
        m_progress(count);
    return count;
}

} // namespace consumo
