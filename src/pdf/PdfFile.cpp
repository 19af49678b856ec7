/*
 * Writes numbered PDF objects to a device and remembers the byte offset at which each one starts.
 * Bytes gather in m_buffer and go out in large blocks, while m_offset counts everything written,
 * flushed or not. Numbers come from reserve(), so objects can refer to one another before they are
 * written. finish() comes last, since it turns the collected offsets into the cross-reference
 * table and empties the buffer.
 */
#include "pdf/PdfFile.h"

#include "base/ModuleError.h"

#include <QIODevice>
#include <cmath>
#include <cstdio>

namespace consumo {

namespace {
constexpr qsizetype kFlushSize = 256 * 1024;

// The number's text, written backwards so that it ends at `end`; returns
// where it starts. `end` has room for 40 characters before it.
char *numberText(char *end, double value, int decimals)
{
    static constexpr long long kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    decimals = qBound(0, decimals, 6);
    // Rounding the scaled integer once lets a carry reach the whole part: 1.999 with two decimals
    // becomes 200 and prints as "2".
    long long scaled = std::llround(value * double(kScale[decimals]));
    char *at = end;
    // Tested after rounding, so -0.001 with two decimals is plain "0" without a sign.
    const bool negative = scaled < 0;
    if (negative)
        scaled = -scaled;
    long long whole = scaled / kScale[decimals];
    long long fraction = scaled % kScale[decimals];
    if (fraction != 0) {
        int places = decimals;
        // Drops trailing zeros: 1.50 has fraction 50, which becomes 5 with one place left.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        // Counting places, not digits, keeps the zeros after the point: 1.05 has fraction 5 and
        // two places, giving "05".
        for (; places > 0; --places, fraction /= 10)
            *--at = char('0' + fraction % 10);
        *--at = '.';
    }
    do {
        *--at = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative && (scaled != 0))
        *--at = '-';
    return at;
}
} // namespace

PdfFile::PdfFile(QIODevice &device, const QString &name) : m_device(device), m_name(name)
{
    m_buffer.reserve(kFlushSize + 64 * 1024);
    // The binary comment tells transfer programs the file is not text.
    write(QByteArrayLiteral("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
}

PdfFile::~PdfFile()
{
    // Without a deflated stream the compressor was never set up and has nothing to free.
    if (m_zlibReady)
        deflateEnd(&m_zlib);
}

int PdfFile::reserve()
{
    // The -1 holds the place until beginObject() records the real offset. Numbers start at 1
    // because entry 0 of the table is the head of the free list.
    m_offsets.push_back(-1);
    return int(m_offsets.size());
}

void PdfFile::beginObject(int number)
{
    // The offset must be taken before the header is written, and the number must come from
    // reserve() or the index falls outside the vector.
    m_offsets[size_t(number - 1)] = m_offset;
    QByteArray head = QByteArray::number(number);
    head += " 0 obj\n";
    write(head);
}

void PdfFile::endObject()
{
    write("\nendobj\n", 8);
}

void PdfFile::write(const char *data, qsizetype size)
{
    m_buffer.append(data, size);
    // Counted here and not in flush(), so offsets are right while bytes still wait in the buffer.
    m_offset += size;
    if (m_buffer.size() >= kFlushSize)
        flush();
}

void PdfFile::writeStream(int number, const QByteArray &dictionary, const QByteArray &data, bool deflate)
{
    const char *body = data.constData();
    qsizetype length = data.size();
    // Compression comes before beginObject() because the dictionary, written ahead of the data,
    // states the compressed length.
    if (deflate) {
        // One compressor for the whole file, reset per stream: setting one up
        // costs more than a page's worth of compressing.
        if (!m_zlibReady) {
            if (deflateInit(&m_zlib, Z_DEFAULT_COMPRESSION) != Z_OK)
                throw ModuleError(QStringLiteral("Memória insuficiente para gravar o arquivo %1").arg(m_name));
            m_zlibReady = true;
        } else {
            deflateReset(&m_zlib);
        }
        // deflateBound() gives the worst-case size, so one call with Z_FINISH can complete the
        // stream and any other result than Z_STREAM_END is an error.
        m_deflated.resize(qsizetype(deflateBound(&m_zlib, uLong(data.size()))));
        m_zlib.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        m_zlib.avail_in = uInt(data.size());
        m_zlib.next_out = reinterpret_cast<Bytef *>(m_deflated.data());
        m_zlib.avail_out = uInt(m_deflated.size());
        if (::deflate(&m_zlib, Z_FINISH) != Z_STREAM_END)
            throw ModuleError(QStringLiteral("Não foi possível compactar o conteúdo do arquivo %1").arg(m_name));
        body = m_deflated.constData();
        // The buffer is usually larger than the result; only total_out bytes of it belong to this
        // stream.
        length = qsizetype(m_zlib.total_out);
    }
    beginObject(number);
    QByteArray head = "<<";
    head += dictionary;
    head += "/Length ";
    head += QByteArray::number(length);
    if (deflate)
        head += "/Filter/FlateDecode";
    head += ">>\nstream\n";
    write(head);
    write(body, length);
    write("\nendstream", 10);
    endObject();
}

void PdfFile::finish(int catalog, int info)
{
    // Taken before the table is written, since startxref must point at the word "xref".
    const qint64 xref = m_offset;
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size()) + 1) + "\n0000000000 65535 f \n";
    char line[40];
    for (qint64 offset : m_offsets) {
        // The format fixes each entry at 20 bytes, line end included, so that readers can jump to
        // an entry by its number.
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(qMax<qint64>(0, offset)));
        table.append(line, 20);
    }
    table += "trailer\n<</Size " + QByteArray::number(qsizetype(m_offsets.size()) + 1) + "/Root "
        + QByteArray::number(catalog) + " 0 R/Info " + QByteArray::number(info) + " 0 R>>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    write(table);
    flush();
}

void PdfFile::flush()
{
    if (m_buffer.isEmpty())
        return;
    // A short write counts as a failure too.
    if (m_device.write(m_buffer) != m_buffer.size())
        fail();
    m_buffer.clear();
}

void PdfFile::fail()
{
    const QString reason = m_device.errorString();
    throw ModuleError(reason.isEmpty() ? QStringLiteral("Não foi possível gravar o arquivo %1").arg(m_name)
                                       : QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_name, reason));
}

void PdfFile::appendNumber(QByteArray &out, double value, int decimals)
{
    // A 64-bit integer has at most 19 digits, so 40 characters also hold the point and the sign.
    char text[40];
    const char *start = numberText(text + sizeof text, value, decimals);
    out.append(start, qsizetype(text + sizeof text - start));
}

void PdfFile::appendNumber(std::string &out, double value, int decimals)
{
    char text[40];
    const char *start = numberText(text + sizeof text, value, decimals);
    out.append(start, size_t(text + sizeof text - start));
}

QByteArray PdfFile::textString(const QString &text)
{
    // "A" gives <FEFF0041>. In hexadecimal, parentheses and backslashes need no escaping.
    QByteArray out = "<FEFF";
    static const char hex[] = "0123456789ABCDEF";
    for (QChar c : text) {
        const ushort u = c.unicode();
        out.append(hex[(u >> 12) & 15]).append(hex[(u >> 8) & 15]).append(hex[(u >> 4) & 15]).append(hex[u & 15]);
    }
    out += '>';
    return out;
}

} // namespace consumo
