/*
 * Chooses a text converter from the connection's PostgreSQL encoding name and then uses it both
 * ways. named() settles the choice once, as a kind plus a converter name for the less common
 * encodings, and encode() and decode() branch on that kind. UTF-8 and Latin-1 use Qt's built-in
 * converters, the others are looked up by name. Encodings that cannot be converted are rejected
 * when the object is made.
 */
#include "data/ClientEncoding.h"

#include "base/DatabaseError.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

namespace consumo {

namespace {
// PostgreSQL's client-side encodings and the names the converters know them by.
struct EncodingName {
    const char *postgres;
    const char *converter;
};
// Matched against an upper-cased name, so the first column must be in upper case. The numbers do
// not always agree: LATIN5 is ISO-8859-9, whereas ISO-8859-5 is a separate entry.
const EncodingName kEncodings[] = {
    {"LATIN2", "ISO-8859-2"},    {"LATIN3", "ISO-8859-3"},      {"LATIN4", "ISO-8859-4"},
    {"LATIN5", "ISO-8859-9"},    {"LATIN6", "ISO-8859-10"},     {"LATIN7", "ISO-8859-13"},
    {"LATIN8", "ISO-8859-14"},   {"LATIN9", "ISO-8859-15"},     {"LATIN10", "ISO-8859-16"},
    {"ISO_8859_5", "ISO-8859-5"}, {"ISO_8859_6", "ISO-8859-6"}, {"ISO_8859_7", "ISO-8859-7"},
    {"ISO_8859_8", "ISO-8859-8"}, {"WIN866", "IBM866"},         {"WIN874", "windows-874"},
    {"WIN1250", "windows-1250"}, {"WIN1251", "windows-1251"},   {"WIN1252", "windows-1252"},
    {"WIN1253", "windows-1253"}, {"WIN1254", "windows-1254"},   {"WIN1255", "windows-1255"},
    {"WIN1256", "windows-1256"}, {"WIN1257", "windows-1257"},   {"WIN1258", "windows-1258"},
    {"KOI8R", "KOI8-R"},         {"KOI8U", "KOI8-U"},           {"EUC_JP", "EUC-JP"},
    {"EUC_CN", "GB2312"},        {"EUC_KR", "EUC-KR"},          {"EUC_TW", "EUC-TW"},
    {"SJIS", "Shift_JIS"},       {"BIG5", "Big5"},              {"GBK", "GBK"},
    {"UHC", "windows-949"},      {"GB18030", "GB18030"},
};

DatabaseError unsupported(const QByteArray &name)
{
    return DatabaseError(
        QStringLiteral("A codificação de caracteres da conexão (%1) não é suportada pelo módulo.").arg(QString::fromLatin1(name)));
}
} // namespace

ClientEncoding ClientEncoding::named(const QByteArray &clientEncoding, const QByteArray &serverEncoding)
{
    ClientEncoding e;
    // SQL_ASCII converts nothing: the bytes are those of the database's encoding.
    QByteArray name = clientEncoding.toUpper();
    // A SQL_ASCII connection to a LATIN1 database is thus treated as Latin-1. If the server's
    // encoding is empty or SQL_ASCII too, the next test settles on UTF-8.
    if (name == "SQL_ASCII" && !serverEncoding.isEmpty())
        name = serverEncoding.toUpper();
    // Keeps the connection's own name for messages, even where the server's encoding decides the
    // conversion.
    e.m_name = clientEncoding.isEmpty() ? QByteArrayLiteral("UTF8") : clientEncoding;
    if (name.isEmpty() || name == "UTF8" || name == "SQL_ASCII") {
        e.m_kind = Kind::Utf8;
        return e;
    }
    if (name == "LATIN1") {
        e.m_kind = Kind::Latin1;
        return e;
    }
    for (const EncodingName &n : kEncodings) {
        if (name == n.postgres) {
            // Which named converters exist depends on how Qt was built. Testing both directions
            // here makes a lack show up now and not at the first text converted.
            if (!QStringDecoder(n.converter).isValid() || !QStringEncoder(n.converter).isValid())
                throw unsupported(clientEncoding);
            e.m_kind = Kind::Other;
            e.m_converterName = n.converter;
            return e;
        }
    }
    throw unsupported(clientEncoding);
}

QByteArray ClientEncoding::encode(const QString &text) const
{
    QStringEncoder encoder(m_kind == Kind::Utf8     ? QStringEncoder(QStringConverter::Utf8)
                           : m_kind == Kind::Latin1 ? QStringEncoder(QStringConverter::Latin1)
                                                    : QStringEncoder(m_converterName.constData()));
    // The conversion takes place as the result is stored in the QByteArray, so the error flag
    // means something only after this line. The encoder is new for each call and carries no error
    // over from earlier text.
    QByteArray bytes = encoder.encode(text);
    // Throwing keeps a substitute character from reaching the database, for instance for a euro
    // sign on a LATIN1 connection.
    if (encoder.hasError())
        throw DatabaseError(QStringLiteral("O texto contém caracteres que a codificação da conexão (%1) não representa.")
                                .arg(QString::fromLatin1(m_name)));
    return bytes;
}

QString ClientEncoding::decode(const char *data, qsizetype size) const
{
    switch (m_kind) {
    case Kind::Utf8:
        // Invalid bytes do not throw as in encode(); they come out as replacement characters.
        return QString::fromUtf8(data, size);
    case Kind::Latin1:
        return QString::fromLatin1(data, size);
    case Kind::Other:
        break;
    }
    QStringDecoder decoder(m_converterName.constData());
    return decoder.decode(QByteArrayView(data, size));
}

QString ClientEncoding::decode(const char *zeroTerminated) const
{
    // A null pointer gives a null QString, while "" is decoded with size 0.
    return zeroTerminated ? decode(zeroTerminated, qsizetype(std::strlen(zeroTerminated))) : QString();
}

} // namespace consumo
