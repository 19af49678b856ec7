#pragma once

#include "data/ClientEncoding.h"
#include "data/PgHandles.h"
#include "data/ServerDateText.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace consumo {

class Database;
class Query;

// One result of a statement with what reading it needs: the client encoding
// and DateStyle of the session when it was made. Never changed once made; the
// query and every field taken from it share it, and the last one frees it.
struct QueryResult {
    PgResult rows;
    ClientEncoding encoding;
    ServerDateText dates;
};

// A typed parameter value.
class Param {
public:
    enum class Kind { Unbound, Null, Float, Integer, Text, Date, DateTime };

    void setDouble(double v);
    void setInteger(qint64 v);
    // Sent untyped: the server converts it as the context needs. A text with a
    // NUL character is refused (ModuleError): the server's text cannot hold one.
    void setText(const QString &v);
    void setDate(const QDate &v);
    void setDateTime(const QDateTime &v);   // its own wall clock (date() and time())
    void setNull();
    void setValue(const QVariant &v); // by the variant's type; every integer type is an integer

    Kind kind() const { return m_kind; }
    const QVariant &value() const { return m_value; }

private:
    Kind m_kind = Kind::Unbound;
    QVariant m_value;
};

// A field of a row of an open query.
//
// It holds a share of the result it was taken from and keeps reading that row
// of that result: closing or reopening the query, moving its current row, or
// destroying it changes nothing the field reads. A field taken while the query
// is closed reads null.
//
// Dates and timestamps are read by the DateStyle of the session when the
// statement ran. A timestamp is the server's wall clock, carried as a UTC
// date-time so that no rule of the workstation's time zone (a missing or a
// repeated hour) applies to it; a timestamptz is the wall clock of the
// session's time zone. Infinite values ("infinity", "-infinity") have no date.
class Field {
public:
    bool isNull() const;
    QString asString() const;     // the server's text; empty for null
    double asDouble() const;      // 0 for null
    qint64 asInteger() const;     // rounded; 0 for null and where no 64-bit integer fits
    QDateTime asDateTime() const; // date and timestamp columns; invalid for null, infinite or other types
    QDate asDate() const;         // likewise
    QByteArray asBytes() const;   // bytea decoded
    // Typed by the column's type; null QVariant for null. An infinite date or
    // timestamp gives the server's text ("infinity", "-infinity").
    QVariant value() const;

private:
    friend class Query;
    Field(std::shared_ptr<const QueryResult> result, int row, int column)
        : m_result(std::move(result)), m_row(row), m_col(column) {}
    const PGresult *result() const { return m_result ? m_result->rows.get() : nullptr; }
    std::optional<ServerDateText::Value> dateValue() const;

    std::shared_ptr<const QueryResult> m_result;
    int m_row;
    int m_col;
};

// A statement on a named connection: lines of text, ":name" parameters bound by
// type, a result read row by row or by index. The result is held whole on the
// client, so the shared connection is free again as soon as open() returns.
// close() and every new run let go of the query's share of the result; fields
// taken before keep theirs.
class Query {
public:
    explicit Query(const QString &databaseName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setDatabaseName(const QString &name) { m_databaseName = name; }
    const QString &databaseName() const { return m_databaseName; }

    // Statement lines, joined with line breaks.
    void clearSql();
    void addLine(const QString &line);
    void setSql(const QString &text);
    QString sql() const { return m_lines.join(QLatin1Char('\n')); }
    const QStringList &lines() const { return m_lines; }

    // Parameters found in the statement (upper-case names, in order).
    QStringList paramNames() const;
    Param &paramByName(const QString &name);   // throws when the statement has no such name

    void open();      // runs a statement that returns rows
    void execSQL();   // runs a statement for its effect
    // Runs a statement whose rows are read once, front to back, as the server
    // sends them: one row is held at a time, whatever the result's length. The
    // current row is row 0; next() reads the next one, and eof() follows the
    // end. The connection stays busy until the last row is read or the query
    // closes (which cancels the rest), so only a program that owns its
    // connection and runs nothing else meanwhile reads this way.
    void openForward();
    bool isForward() const { return m_forward; }
    void close();
    bool isOpen() const { return static_cast<bool>(m_result); }

    bool isEmpty() const;
    bool eof() const;
    void next();
    void first();
    int recNo() const { return m_row; }
    void setRecNo(int row);

    int rowCount() const;
    int fieldCount() const;
    QString fieldName(int column) const;
    int fieldIndex(const QString &name) const;   // -1 when missing; case-insensitive
    Field fieldByName(const QString &name) const; // throws when missing
    Field field(int column) const;
    Field fieldAt(int row, int column) const;
    QVariant value(int row, int column) const;

private:
    struct Sent;
    Sent send(bool streamed);
    void execute(bool expectRows);
    void prepareParams();
    void fetchForward();
    void endForward(bool cancel);

    QString m_databaseName;
    QStringList m_lines;
    bool m_parsed = false;
    QString m_pgText;
    QStringList m_names;
    std::vector<Param> m_params;
    std::shared_ptr<const QueryResult> m_result;
    int m_row = 0;
    bool m_forward = false;
    PGconn *m_streaming = nullptr;   // the connection while rows are still to come
    ClientEncoding m_streamEncoding;
    ServerDateText m_streamDates;
};

} // namespace consumo
