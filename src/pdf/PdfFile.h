#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>
#include <zlib.h>

class QIODevice;

namespace consumo {

// The object layer of a PDF file: numbered objects, deflated streams and the
// cross-reference table, written in order to a device that stays open. Every
// write is checked; a failure throws ModuleError naming the target.
class PdfFile {
public:
    PdfFile(QIODevice &device, const QString &name);
    ~PdfFile();
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    // A new object number, written later with beginObject.
    int reserve();
    void beginObject(int number);
    void endObject();
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    void write(const char *data, qsizetype size);
    // A whole stream object; dictionary entries without Length and Filter.
    void writeStream(int number, const QByteArray &dictionary, const QByteArray &data, bool deflate = true);
    // Cross-reference table and trailer; flushes everything to the device.
    void finish(int catalog, int info);

    // Appends a number with at most the given decimals, trailing zeros dropped.
    static void appendNumber(QByteArray &out, double value, int decimals = 2);
    static void appendNumber(std::string &out, double value, int decimals = 2);
    // A PDF text string (UTF-16BE with byte-order mark, hexadecimal).
    static QByteArray textString(const QString &text);

private:
    void flush();
    [[noreturn]] void fail();

    QIODevice &m_device;
    QString m_name;
    QByteArray m_buffer;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets; // by object number - 1
    z_stream m_zlib{};
    bool m_zlibReady = false;
    QByteArray m_deflated;
};

} // namespace consumo
