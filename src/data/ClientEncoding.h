#pragma once

#include <QByteArray>
#include <QString>

namespace consumo {

// The encoding of the text a session exchanges with the server: its
// client_encoding, or the database's own when the client encoding is SQL_ASCII
// (which converts nothing). Text the encoding cannot carry is refused rather
// than sent with replacement characters.
class ClientEncoding {
public:
    ClientEncoding() = default;   // UTF8
    // PostgreSQL encoding names ("LATIN1", "WIN1252", "UTF8"...); throws
    // DatabaseError for an encoding the module cannot convert.
    static ClientEncoding named(const QByteArray &clientEncoding, const QByteArray &serverEncoding = QByteArray());

    const QByteArray &name() const { return m_name; }

    QByteArray encode(const QString &text) const;   // throws DatabaseError
    QString decode(const char *data, qsizetype size) const;
    QString decode(const char *zeroTerminated) const;

private:
    enum class Kind { Utf8, Latin1, Other };
    Kind m_kind = Kind::Utf8;
    QByteArray m_name = QByteArrayLiteral("UTF8");
    QByteArray m_converterName;   // for Kind::Other
};

} // namespace consumo
