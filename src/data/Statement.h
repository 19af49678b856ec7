#pragma once

#include "base/DatabaseError.h"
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

    // The value as the server gets it: the type's OID (0 leaves the type to
    // the server), its name, and the value's text (none for null or unbound).
    struct Sent {
        unsigned int type = 0;
        const char *typeName = "unknown";
        std::optional<QString> text;
    };
    Sent sent() const;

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
    friend class Statement;
    Field(std::shared_ptr<const QueryResult> result, int row, int column)
        : m_result(std::move(result)), m_row(row), m_col(column) {}
    const PGresult *result() const { return m_result ? m_result->rows.get() : nullptr; }
    std::optional<ServerDateText::Value> dateValue() const;

    std::shared_ptr<const QueryResult> m_result;
    int m_row;
    int m_col;
};

// What the two ways of reading a statement share: the statement on a named
// connection (lines of text, ":name" parameters bound by type), its sending,
// and the columns and current row of what came back. Query holds the whole
// result; ForwardQuery reads the rows once as they arrive. Every new run and
// close() let go of the share of the result; fields taken before keep theirs.
class Statement {
public:
    virtual ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void setDatabaseName(const QString &name) { m_source.databaseName = name; }
    const QString &databaseName() const { return m_source.databaseName; }

    // Statement lines, joined with line breaks.
    void clearSql();
    void addLine(const QString &line);
    void setSql(const QString &text);
    QString sql() const { return m_source.lines.join(QLatin1Char('\n')); }
    const QStringList &lines() const { return m_source.lines; }
    // The database name, the text and the values bound of another statement,
    // to be read another way.
    void setStatement(const Statement &other);

    // Parameters found in the statement (upper-case names, in order).
    QStringList paramNames() const;
    Param &paramByName(const QString &name);   // ProgrammingError when the statement has no such name

    virtual void close() = 0;
    bool isOpen() const { return static_cast<bool>(m_result); }

    int fieldCount() const;
    QString fieldName(int column) const;
    QStringList fieldNames() const;   // every column's name, in order
    int fieldIndex(const QString &name) const;    // -1 when missing; case-insensitive
    Field fieldByName(const QString &name) const; // ProgrammingError when missing
    Field field(int column) const;                // of the current row
    QVariant value(int column) const;             // of the current row

protected:
    explicit Statement(const QString &databaseName);

    // What a statement was sent with: its connection, and the session's
    // encoding and DateStyle read from it at that moment, with the result when
    // it came back whole.
    struct Sent {
        PGconn *conn = nullptr;
        QueryResult result;
    };
    // Closes, binds and sends. With rowByRow the statement is sent in libpq's
    // single-row mode and its results are the caller's to read; otherwise the
    // whole result comes back before it returns, and a failure throws.
    Sent send(bool rowByRow);

    // A failed result's text, from the server or libpq (of the connection
    // when there is no result), and its SQL state.
    struct Failure {
        QString text;
        QByteArray state;
    };
    static Failure failureOf(PGconn *conn, const PGresult *result, const ClientEncoding &encoding);
    // The error for it: when the connection itself is gone, what happened and what to do.
    DatabaseError error(PGconn *conn, const Failure &failure) const;

    const std::shared_ptr<const QueryResult> &result() const { return m_result; }
    void setResult(std::shared_ptr<const QueryResult> result) { m_result = std::move(result); m_row = 0; }
    int rowsHeld() const;
    int currentRow() const { return m_row; }
    void setCurrentRow(int row) { m_row = row; }
    Field fieldAtRow(int row, int column) const { return Field(m_result, row, column); }
    // Borrows the result for one call instead of taking a share of it.
    QVariant valueAt(int row, int column) const;

private:
    void prepareParams();

    // The statement as given and as sent, copied whole by setStatement.
    struct Source {
        QString databaseName;
        QStringList lines;
        bool parsed = false;
        QString pgText;
        QStringList names;
        std::vector<Param> params;
    };
    Source m_source;
    std::shared_ptr<const QueryResult> m_result;
    int m_row = 0;
};

} // namespace consumo
