#include "data/Query.h"

#include "data/Database.h"
#include "data/DatabaseError.h"
#include "data/NamedParameters.h"

#include <libpq-fe.h>

namespace consumo {

namespace {
// Type OIDs of the catalogue (pg_type.h is a server header).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184;

QString serverMessage(const PGresult *r, PGconn *conn)
{
    QString m = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    if (m.isEmpty())
        m = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return m;
}
} // namespace

PgResult::~PgResult() { PQclear(m_res); }

PgResult &PgResult::operator=(PgResult &&other) noexcept
{
    if (this != &other) {
        PQclear(m_res);
        m_res = other.m_res;
        other.m_res = nullptr;
    }
    return *this;
}

// --- Param -------------------------------------------------------------------

void Param::setDouble(double v) { m_kind = Kind::Float; m_value = v; }
void Param::setInteger(qint64 v) { m_kind = Kind::Integer; m_value = v; }
void Param::setText(const QString &v) { m_kind = Kind::Text; m_value = v; }
void Param::setDate(const QDate &v)
{
    if (!v.isValid())
        return setNull();
    m_kind = Kind::Date;
    m_value = v;
}
void Param::setDateTime(const QDateTime &v)
{
    if (!v.isValid())
        return setNull();
    m_kind = Kind::DateTime;
    m_value = v;
}
void Param::setNull() { m_kind = Kind::Null; m_value = QVariant(); }

void Param::setValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return setNull();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return setDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return setInteger(v.toLongLong());
    case QMetaType::QDate:
        return setDate(v.toDate());
    case QMetaType::QDateTime:
        return setDateTime(v.toDateTime());
    default:
        return setText(v.toString());
    }
}

// --- Field -------------------------------------------------------------------

bool Field::isNull() const
{
    return !m_res || m_row < 0 || m_row >= PQntuples(m_res) || PQgetisnull(m_res, m_row, m_col);
}

QString Field::asString() const
{
    if (isNull())
        return QString();
    const Oid type = PQftype(m_res, m_col);
    if (type == kBool)
        return QString::fromLatin1(PQgetvalue(m_res, m_row, m_col)) == QLatin1String("t")
                   ? QStringLiteral("True") : QStringLiteral("False");
    return QString::fromUtf8(PQgetvalue(m_res, m_row, m_col), PQgetlength(m_res, m_row, m_col));
}

double Field::asDouble() const
{
    return isNull() ? 0.0 : QByteArray(PQgetvalue(m_res, m_row, m_col)).toDouble();
}

qint64 Field::asInteger() const
{
    if (isNull())
        return 0;
    bool ok = false;
    const QByteArray raw(PQgetvalue(m_res, m_row, m_col));
    const qint64 v = raw.toLongLong(&ok);
    return ok ? v : qRound64(raw.toDouble());
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return QDateTime();
    const QString s = QString::fromLatin1(PQgetvalue(m_res, m_row, m_col));
    const Oid type = PQftype(m_res, m_col);
    if (type == kDate)
        return QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
    // "2024-01-31 10:20:30[.ffffff][+tz]": ISO with a blank; the zone is dropped
    // because the module works in the server's local time.
    QString iso = s.left(19);
    iso[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    const qsizetype dot = s.indexOf(QLatin1Char('.'), 19);
    if (dot == 19) {
        qsizetype end = 20;
        while (end < s.size() && s[end].isDigit())
            ++end;
        const QString frac = (s.mid(20, end - 20) + QStringLiteral("000")).left(3);
        dt = dt.addMSecs(frac.toInt());
    }
    return dt;
}

QDate Field::asDate() const { return asDateTime().date(); }

QByteArray Field::asBytes() const
{
    if (isNull())
        return QByteArray();
    if (PQftype(m_res, m_col) != kBytea)
        return QByteArray(PQgetvalue(m_res, m_row, m_col), PQgetlength(m_res, m_row, m_col));
    size_t len = 0;
    unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(m_res, m_row, m_col)), &len);
    if (!raw)
        return QByteArray();
    QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(len));
    PQfreemem(raw);
    return out;
}

QVariant Field::value() const
{
    if (isNull())
        return QVariant();
    switch (PQftype(m_res, m_col)) {
    case kBool:
        return QVariant(PQgetvalue(m_res, m_row, m_col)[0] == 't');
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(asInteger());
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QVariant(asDouble());
    case kDate:
        return QVariant(asDate());
    case kTimestamp:
    case kTimestampTz:
        return QVariant(asDateTime());
    case kBytea:
        return QVariant(asBytes());
    default:
        return QVariant(asString());
    }
}

// --- Query -------------------------------------------------------------------

Query::Query(const QString &databaseName) : m_databaseName(databaseName) {}

Query::~Query() = default;

void Query::clearSql()
{
    close();
    m_lines.clear();
    m_parsed = false;
}

void Query::addLine(const QString &line)
{
    m_lines.append(line);
    m_parsed = false;
}

void Query::setSql(const QString &text)
{
    clearSql();
    m_lines = text.split(QLatin1Char('\n'));
    for (QString &l : m_lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
}

void Query::prepareParams()
{
    if (m_parsed)
        return;
    const NamedParameters parsed = NamedParameters::parse(sql());
    // Keep the values of names that stay in the new text.
    std::vector<Param> params(parsed.names.size());
    for (qsizetype i = 0; i < parsed.names.size(); ++i) {
        const qsizetype old = m_names.indexOf(parsed.names[i]);
        if (old >= 0)
            params[size_t(i)] = m_params[size_t(old)];
    }
    m_pgText = parsed.text;
    m_names = parsed.names;
    m_params = std::move(params);
    m_parsed = true;
}

QStringList Query::paramNames() const
{
    const_cast<Query *>(this)->prepareParams();
    return m_names;
}

Param &Query::paramByName(const QString &name)
{
    prepareParams();
    const qsizetype i = m_names.indexOf(name.toUpper());
    if (i < 0)
        throw DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
    return m_params[size_t(i)];
}

void Query::open() { execute(true); }

void Query::execSQL() { execute(false); }

void Query::execute(bool expectRows)
{
    close();
    prepareParams();
    Database *db = Database::find(m_databaseName);
    if (!db)
        throw DatabaseError(QStringLiteral("Banco de dados '%1' não encontrado.").arg(m_databaseName));
    PGconn *conn = db->connection();

    const int n = int(m_params.size());
    std::vector<Oid> types(size_t(n), 0);
    std::vector<QByteArray> storage;
    storage.resize(size_t(n));
    std::vector<const char *> values(size_t(n), nullptr);
    for (int i = 0; i < n; ++i) {
        const Param &p = m_params[size_t(i)];
        QByteArray &s = storage[size_t(i)];
        switch (p.kind()) {
        case Param::Kind::Unbound:
            throw DatabaseError(QStringLiteral("Nenhum valor para o parâmetro '%1'.").arg(m_names[i]));
        case Param::Kind::Null:
            break;
        case Param::Kind::Float:
            types[size_t(i)] = kFloat8;
            s = QByteArray::number(p.value().toDouble(), 'g', 17);
            break;
        case Param::Kind::Integer:
            types[size_t(i)] = kInt8;
            s = QByteArray::number(p.value().toLongLong());
            break;
        case Param::Kind::Text:
            s = p.value().toString().toUtf8();
            break;
        case Param::Kind::Date:
            types[size_t(i)] = kDate;
            s = p.value().toDate().toString(Qt::ISODate).toLatin1();
            break;
        case Param::Kind::DateTime:
            types[size_t(i)] = kTimestamp;
            s = p.value().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
            break;
        }
        if (p.kind() != Param::Kind::Null)
            values[size_t(i)] = s.constData();
    }

    const QByteArray text = m_pgText.toUtf8();
    // Without parameters the simple protocol is used, so a text may hold several statements.
    PgResult res(n == 0 ? PQexec(conn, text.constData())
                        : PQexecParams(conn, text.constData(), n, types.data(), values.data(), nullptr,
                                       nullptr, 0));
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char *state = res ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
        throw DatabaseError(serverMessage(res.get(), conn), QString::fromLatin1(state ? state : ""));
    }
    if (expectRows) {
        m_result = std::move(res);
        m_row = 0;
    }
}

void Query::close()
{
    m_result = PgResult();
    m_row = 0;
}

bool Query::isEmpty() const { return rowCount() == 0; }

bool Query::eof() const { return m_row >= rowCount(); }

void Query::next()
{
    if (m_row < rowCount())
        ++m_row;
}

void Query::first() { m_row = 0; }

void Query::setRecNo(int row) { m_row = qBound(0, row, rowCount()); }

int Query::rowCount() const { return m_result ? PQntuples(m_result.get()) : 0; }

int Query::fieldCount() const { return m_result ? PQnfields(m_result.get()) : 0; }

QString Query::fieldName(int column) const
{
    return m_result ? QString::fromUtf8(PQfname(m_result.get(), column)) : QString();
}

int Query::fieldIndex(const QString &name) const
{
    const int count = fieldCount();
    for (int c = 0; c < count; ++c)
        if (fieldName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

Field Query::fieldByName(const QString &name) const
{
    const int c = fieldIndex(name);
    if (c < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return Field(m_result.get(), m_row, c);
}

Field Query::field(int column) const { return Field(m_result.get(), m_row, column); }

Field Query::fieldAt(int row, int column) const { return Field(m_result.get(), row, column); }

QVariant Query::value(int row, int column) const { return fieldAt(row, column).value(); }

} // namespace consumo
