#include "export/CsvWriter.h"

#include "export/ExportCell.h"
#include "export/ExportError.h"

#include <QSaveFile>
#include <QStringEncoder>
#include <charconv>
#include <cstring>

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
            throw OutputFileError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_path, m_out.errorString()),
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

void appendDigits(CsvBuffer &buf, int value, int width)
{
    char *p = buf.reserve(width);
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    buf.grow(width);
}

void appendDate(CsvBuffer &buf, const QDate &date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    appendDigits(buf, d, 2);
    buf.append('/');
    appendDigits(buf, m, 2);
    buf.append('/');
    if (y < 0) {
        buf.append('-');
        y = -y;
    }
    appendDigits(buf, y, y > 9999 ? 5 : 4);
}

void appendTime(CsvBuffer &buf, const QTime &time)
{
    appendDigits(buf, time.hour(), 2);
    buf.append(':');
    appendDigits(buf, time.minute(), 2);
    buf.append(':');
    appendDigits(buf, time.second(), 2);
}

// Every digit that tells the number apart from its neighbours, in fixed
// notation, with a decimal comma.
void appendNumber(CsvBuffer &buf, double value)
{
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

void appendInteger(CsvBuffer &buf, qint64 value)
{
    char *p = buf.reserve(24);
    buf.grow(std::to_chars(p, p + 24, value).ptr - p);
}

// Text as UTF-8, quoted when it holds a separator, a quote or a line break.
void appendText(CsvBuffer &buf, QStringEncoder &utf8, const QString &text)
{
    const qsizetype room = utf8.requiredSpace(text.size());
    char *start = buf.reserve(2 * room + 2);
    char *p = utf8.appendToBuffer(start + 1, text);
    bool quote = false;
    qsizetype quotes = 0;
    for (const char *c = start + 1; c != p; ++c) {
        if (*c == ';' || *c == '\r' || *c == '\n') {
            quote = true;
        } else if (*c == '"') {
            quote = true;
            ++quotes;
        }
    }
    if (!quote) {
        std::memmove(start, start + 1, size_t(p - start - 1));
        buf.grow(p - start - 1);
        return;
    }
    // Double the quotes from the back, so each byte moves once.
    char *from = p;
    char *to = p + quotes;
    *to = '"';
    while (from != start + 1) {
        --from;
        *--to = *from;
        if (*from == '"')
            *--to = '"';
    }
    *start = '"';
    buf.grow(p + quotes + 1 - start);
}

void appendCell(CsvBuffer &buf, QStringEncoder &utf8, const ExportCell &cell, ExportColumn::Kind kind)
{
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
        QString text = cell.text;
        text.replace(u'.', u',');
        appendText(buf, utf8, text);
        return;
    }
    case ExportCell::Type::Date:
        appendDate(buf, cell.date);
        return;
    case ExportCell::Type::DateTime:
        appendDate(buf, cell.date);
        // A date column shows a timestamp at midnight as the date alone.
        if (kind == ExportColumn::Kind::Date && cell.time == QTime(0, 0))
            return;
        buf.append(' ');
        appendTime(buf, cell.time);
        return;
    case ExportCell::Type::Text:
        appendText(buf, utf8, cell.text);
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OutputFileError(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, file.errorString()), path);
    const qint64 written = write(rows, file);
    if (!file.commit())
        throw OutputFileError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()), path);
    return written;
}

qint64 CsvWriter::write(ExportRows &rows, QIODevice &out)
{
    const QList<int> fields = rows.fieldIndexes(m_columns);
    const auto *file = qobject_cast<const QFileDevice *>(&out);
    CsvBuffer buf(out, file ? file->fileName() : QStringLiteral("CSV"));
    QStringEncoder utf8(QStringEncoder::Utf8);

    buf.append("\xEF\xBB\xBF", 3);
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (c > 0)
            buf.append(';');
        appendText(buf, utf8, m_columns.at(c).header);
    }
    buf.append("\r\n", 2);

    qint64 count = 0;
    while (rows.next()) {
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            if (c > 0)
                buf.append(';');
            const ExportColumn::Kind kind = m_columns.at(c).kind;
            appendCell(buf, utf8, ExportCell::from(rows.value(fields.at(c)), kind), kind);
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
