#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

struct pg_result;
typedef struct pg_result PGresult;

namespace consumo {

class Database;

// Owns one libpq result.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult *r) : m_res(r) {}
    ~PgResult();
    PgResult(PgResult &&other) noexcept : m_res(other.m_res) { other.m_res = nullptr; }
    PgResult &operator=(PgResult &&other) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    PGresult *get() const { return m_res; }
    explicit operator bool() const { return m_res != nullptr; }

private:
    PGresult *m_res = nullptr;
};

// A typed parameter value.
class Param {
public:
    enum class Kind { Unbound, Null, Float, Integer, Text, Date, DateTime };

    void setDouble(double v);
    void setInteger(qint64 v);
    void setText(const QString &v);   // sent untyped: the server converts it as the context needs
    void setDate(const QDate &v);
    void setDateTime(const QDateTime &v);
    void setNull();
    void setValue(const QVariant &v); // by the variant's type

    Kind kind() const { return m_kind; }
    const QVariant &value() const { return m_value; }

private:
    Kind m_kind = Kind::Unbound;
    QVariant m_value;
};

// A field of the current row.
class Field {
public:
    Field(const PGresult *res, int row, int column) : m_res(res), m_row(row), m_col(column) {}
    bool isNull() const;
    QString asString() const;     // empty for null
    double asDouble() const;      // 0 for null
    qint64 asInteger() const;     // 0 for null
    QDateTime asDateTime() const; // invalid for null
    QDate asDate() const;
    QByteArray asBytes() const;   // bytea decoded
    QVariant value() const;       // typed by the column's type; null QVariant for null

private:
    const PGresult *m_res;
    int m_row;
    int m_col;
};

// A statement on a named connection: lines of text, ":name" parameters bound by
// type, a result read row by row or by index. The result is held whole on the
// client, so the shared connection is free again as soon as open() returns.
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

    const PGresult *result() const { return m_result.get(); }

private:
    void execute(bool expectRows);
    void prepareParams();

    QString m_databaseName;
    QStringList m_lines;
    bool m_parsed = false;
    QString m_pgText;
    QStringList m_names;
    std::vector<Param> m_params;
    PgResult m_result;
    int m_row = 0;
};

} // namespace consumo
