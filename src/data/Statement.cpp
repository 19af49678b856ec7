/*
 * Turns SQL with named parameters into a libpq call and gives typed access to the cells that come
 * back. Lines are gathered first and parsed when the parameters are needed; paramByName() then
 * hands out a Param to fill, and send() refuses unbound ones, encodes everything for the session
 * and runs it. The result carries the encoding and date style read at that moment, and Field
 * decodes cells with them. Replacing the text, copying another statement or sending again closes
 * the open result first.
 */
#include "data/Statement.h"

#include "data/Database.h"
#include "base/DatabaseError.h"
#include "base/ProgrammingError.h"
#include "data/NamedParameters.h"
#include "base/VariantText.h"

#include <libpq-fe.h>
#include <cmath>
#include <cstring>
#include <limits>

namespace consumo {

namespace {
// Type OIDs of the catalogue (pg_type.h is a server header).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184;

// libpq gives a null pointer for a setting the server has not reported; it becomes an empty text
// here.
QByteArray parameterStatus(PGconn *conn, const char *name)
{
    const char *value = PQparameterStatus(conn, name);
    return value ? QByteArray(value) : QByteArray();
}

// The server's text cannot hold a NUL: refused rather than cut short.
void refuseNul(const QString &text, const QString &message)
{
    if (text.contains(QChar(0)))
        throw ModuleError(message);
}
} // namespace

// --- Param -------------------------------------------------------------------

void Param::setDouble(double v) { m_kind = Kind::Float; m_value = v; }
void Param::setInteger(qint64 v) { m_kind = Kind::Integer; m_value = v; }
void Param::setText(const QString &v)
{
    // Checked before anything is stored, so a refused text leaves the earlier value in place.
    refuseNul(v, QStringLiteral("O texto informado contém um caractere nulo, que não pode ser enviado ao banco de dados."));
    m_kind = Kind::Text;
    m_value = v;
}
void Param::setDate(const QDate &v)
{
    // An invalid date is bound as null instead of reaching the server as malformed text.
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
// Null is a bound value and is sent as SQL NULL; Unbound means that nothing was given, and send()
// throws for it.
void Param::setNull() { m_kind = Kind::Null; m_value = QVariant(); }

void Param::setValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return setNull();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return setDouble(v.toDouble());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Above the signed range it keeps its digits (sent as numeric).
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            m_kind = Kind::Integer;
            // The unsigned type stored here is the mark by which sent() chooses numeric.
            // 18446744073709551615 goes that way, while an unsigned 5 passes through setInteger()
            // below and goes as int8.
            m_value = v.toULongLong();
            return;
        }
        return setInteger(v.toLongLong());
    case QMetaType::QDate:
        return setDate(v.toDate());
    case QMetaType::QDateTime:
        return setDateTime(v.toDateTime());
    default:
        if (isIntegerType(v.typeId()))
            return setInteger(v.toLongLong());
        return setText(v.toString());
    }
}

Param::Sent Param::sent() const
{
    switch (m_kind) {
    case Kind::Float:
        // Seventeen significant digits bring back the same double on the server, at the price of
        // forms such as 0.10000000000000001 for 0.1.
        return {kFloat8, "float8", QString::number(m_value.toDouble(), 'g', 17)};
    case Kind::Integer:
        if (m_value.typeId() == QMetaType::ULongLong)
            return {kNumeric, "numeric", QString::number(m_value.toULongLong())};
        return {kInt8, "int8", QString::number(m_value.toLongLong())};
    case Kind::Text:
        // Type 0 leaves the type for the server to infer from where the parameter stands, so the
        // text "12" can be compared with a numeric column.
        return {0, "unknown", m_value.toString()};
    case Kind::Date:
        return {kDate, "date", QString::fromLatin1(ServerDateText::isoDate(m_value.toDate()))};
    case Kind::DateTime: {
        const QDateTime dt = m_value.toDateTime();
        return {kTimestamp, "timestamp", QString::fromLatin1(ServerDateText::isoTimestamp(dt.date(), dt.time()))};
    }
    case Kind::Null:
    case Kind::Unbound:
        break;
    }
    // No text at all, which send() passes on as a null pointer.
    return {};
}

// --- Field -------------------------------------------------------------------

bool Field::isNull() const
{
    // A missing result and a row or column out of range count as null too. The readers below test
    // this first and can then fetch the cell without range checks of their own.
    const PGresult *res = result();
    return !res || m_row < 0 || m_row >= PQntuples(res) || m_col < 0 || m_col >= PQnfields(res)
           || PQgetisnull(res, m_row, m_col);
}

QString Field::asString() const
{
    if (isNull())
        return QString();
    const PGresult *res = result();
    const Oid type = PQftype(res, m_col);
    // The server writes booleans as "t" and "f".
    if (type == kBool)
        return QString::fromLatin1(PQgetvalue(res, m_row, m_col)) == QLatin1String("t")
                   ? QStringLiteral("True") : QStringLiteral("False");
    return m_result->encoding.decode(PQgetvalue(res, m_row, m_col), PQgetlength(res, m_row, m_col));
}

double Field::asDouble() const
{
    if (isNull())
        return 0.0;
    const QByteArray raw(PQgetvalue(result(), m_row, m_col));
    // The server's words for the values that are not finite; toDouble reads them as 0.
    if (raw == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (raw == "Infinity" || raw == "-Infinity")
        return raw.startsWith('-') ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return raw.toDouble();
}

qint64 Field::asInteger() const
{
    if (isNull())
        return 0;
    bool ok = false;
    const QByteArray raw(PQgetvalue(result(), m_row, m_col));
    // Tried first because a double would lose digits above 2^53: 9007199254740993 would come back
    // as 9007199254740992. Text with a fraction fails here and goes on to rounding, so "12.7"
    // gives 13.
    const qint64 v = raw.toLongLong(&ok);
    if (ok)
        return v;
    // A numeric with a fraction rounds; NaN and values beyond the range have no integer.
    const double d = raw.toDouble();
    // The limit lies just under 2^63 (about 9.22e18), so the rounding cannot overflow. The negated
    // test also catches a NaN, for which every ordering comparison is false.
    if (!(std::fabs(d) < 9.2e18))
        return 0;
    return qRound64(d);
}

std::optional<ServerDateText::Value> Field::dateValue() const
{
    if (isNull())
        return std::nullopt;
    const Oid type = PQftype(result(), m_col);
    // Goes by the column's type, so a text column that happens to hold a date is not read as one.
    if (type != kDate && type != kTimestamp && type != kTimestampTz)
        return std::nullopt;
    // A view into the result's own memory: it is read at once and not kept.
    const QByteArrayView text(PQgetvalue(result(), m_row, m_col), PQgetlength(result(), m_row, m_col));
    return m_result->dates.read(text, type != kDate);
}

QDateTime Field::asDateTime() const
{
    const auto v = dateValue();
    if (!v || v->kind != ServerDateText::Kind::Finite)
        return QDateTime();
    // UTC serves only as a label with no clock changes: the wall clock is stored as read, whereas
    // local time could shift an hour that the workstation's zone skips.
    return QDateTime(v->date, v->time, Qt::UTC);
}

QDate Field::asDate() const
{
    const auto v = dateValue();
    // A timestamp gives its date part, with the time dropped.
    return v && v->kind == ServerDateText::Kind::Finite ? v->date : QDate();
}

QByteArray Field::asBytes() const
{
    if (isNull())
        return QByteArray();
    const PGresult *res = result();
    // Other column types give their bytes as received, in the session's encoding and not decoded.
    if (PQftype(res, m_col) != kBytea)
        return QByteArray(PQgetvalue(res, m_row, m_col), PQgetlength(res, m_row, m_col));
    size_t len = 0;
    // Bytea arrives in an escaped text form. libpq allocates the unescaped copy, which PgMemory
    // frees after the bytes are copied out below; a null pointer means that the allocation failed.
    const PgMemory<unsigned char> raw(
        PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(res, m_row, m_col)), &len));
    if (!raw)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(raw.get()), qsizetype(len));
}

QVariant Field::value() const
{
    if (isNull())
        return QVariant();
    const PGresult *res = result();
    switch (PQftype(res, m_col)) {
    case kBool:
        return QVariant(PQgetvalue(res, m_row, m_col)[0] == 't');
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(asInteger());
    case kNumeric: {
        // Codes are numeric columns: a whole number keeps every digit as an
        // integer where one holds it; a double would change codes above 2^53.
        const char *raw = PQgetvalue(res, m_row, m_col);
        // A full stop sends 12.50, and 12.00 as well, to the double below. NaN and whole numbers
        // too long for 64 bits have none, but they fail the conversion and end there too.
        if (std::strchr(raw, '.') == nullptr) {
            bool whole = false;
            const qint64 v = QByteArrayView(raw).toLongLong(&whole);
            if (whole)
                return QVariant(v);
        }
        return QVariant(asDouble());
    }
    case kFloat4:
    case kFloat8:
        return QVariant(asDouble());
    case kDate:
    case kTimestamp:
    case kTimestampTz: {
        // Infinite values, and any text not read as a date, show as the server wrote them.
        const auto v = dateValue();
        if (!v || v->kind != ServerDateText::Kind::Finite)
            return QVariant(asString());
        if (PQftype(res, m_col) == kDate)
            return QVariant(v->date);
        return QVariant(QDateTime(v->date, v->time, Qt::UTC));
    }
    case kBytea:
        return QVariant(asBytes());
    default:
        return QVariant(asString());
    }
}

// --- Statement ---------------------------------------------------------------

Statement::Statement(const QString &databaseName) { m_source.databaseName = databaseName; }

Statement::~Statement() = default;

// Names and parameter values are kept on purpose: prepareParams() gives them back to the names
// that appear again in the next text.
void Statement::clearSql()
{
    close();
    m_source.lines.clear();
    m_source.parsed = false;
}

// Only marks the text for a new parse; an open result stays open until the next send() or close().
void Statement::addLine(const QString &line)
{
    m_source.lines.append(line);
    m_source.parsed = false;
}

void Statement::setSql(const QString &text)
{
    clearSql();
    m_source.lines = text.split(QLatin1Char('\n'));
    // Text with Windows line ends leaves a carriage return on each piece after the split.
    for (QString &l : m_source.lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
}

void Statement::setStatement(const Statement &other)
{
    close();
    // Takes over all of the source: text, parameter values and also the database name, so this
    // statement then runs where the other one does.
    m_source = other.m_source;
}

void Statement::prepareParams()
{
    if (m_source.parsed)
        return;
    const NamedParameters parsed = NamedParameters::parse(sql());
    // Keep the values of names that stay in the new text.
    std::vector<Param> params(parsed.names.size());
    // The position in names is the placeholder's number less one, and a value moves along with its
    // name. If the old text had A and B and the new one has B and C, B's value goes from slot 1 to
    // slot 0 and C starts as a fresh Param.
    for (qsizetype i = 0; i < parsed.names.size(); ++i) {
        const qsizetype old = m_source.names.indexOf(parsed.names[i]);
        if (old >= 0)
            params[size_t(i)] = m_source.params[size_t(old)];
    }
    m_source.pgText = parsed.text;
    m_source.names = parsed.names;
    // Replaces the vector, which ends the life of references that paramByName() gave out earlier.
    m_source.params = std::move(params);
    m_source.parsed = true;
}

QStringList Statement::paramNames() const
{
    // Parsing is put off until needed, so even this const call may rebuild the names and
    // parameters.
    const_cast<Statement *>(this)->prepareParams();
    return m_source.names;
}

Param &Statement::paramByName(const QString &name)
{
    prepareParams();
    // Parsed names are upper-cased, so the one asked for must be as well. The reference returned
    // is good until the parameters are next rebuilt or replaced; fetch it again after changing the
    // text.
    const qsizetype i = m_source.names.indexOf(name.toUpper());
    if (i < 0)
        throw ProgrammingError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
    return m_source.params[size_t(i)];
}

Statement::Failure Statement::failureOf(PGconn *conn, const PGresult *result, const ClientEncoding &encoding)
{
    // The result's message comes first, as it belongs to this statement; the connection's stands
    // in when there is no result or its message is empty.
    QString text = encoding.decode(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    if (text.isEmpty())
        text = encoding.decode(PQerrorMessage(conn)).trimmed();
    // Failures raised on the client side carry no SQLSTATE, and the state is then empty.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return {text, QByteArray(state ? state : "")};
}

// A statement's failure: the server's whole text, or, when the connection
// itself is gone, what happened and what to do, with libpq's text as detail.
DatabaseError Statement::error(PGconn *conn, const Failure &failure) const
{
    if (const Database *db = Database::find(m_source.databaseName)) {
        // A lost connection gets a state of its own, so callers can tell it from an error in the
        // statement.
        if (const std::optional<QString> lost = db->lostConnectionMessage(conn, failure.text, failure.state))
            return DatabaseError(*lost, DatabaseMessages::lostState());
    }
    return DatabaseError(failure.text, QString::fromLatin1(failure.state));
}

// Checks, encodes and runs the statement. With rowByRow it returns once the query is on its way,
// with no rows in the result, and the caller must fetch them from sent.conn; otherwise the whole
// result is in sent.result. Every refusal for a missing value comes before anything reaches the
// server.
Statement::Sent Statement::send(bool rowByRow)
{
    close();
    prepareParams();
    refuseNul(m_source.pgText, QStringLiteral("O comando contém um caractere nulo, que não pode ser enviado ao banco de dados."));
    Database *db = Database::find(m_source.databaseName);
    if (!db)
        throw ProgrammingError(QStringLiteral("Banco de dados '%1' não encontrado.").arg(m_source.databaseName));
    Sent sent;
    sent.conn = db->connection();
    PGconn *conn = sent.conn;
    // The session's own settings, whatever the host chose: never changed, read.
    sent.result.encoding = ClientEncoding::named(parameterStatus(conn, "client_encoding"),
                                                 parameterStatus(conn, "server_encoding"));
    // Kept with the result, so its dates are still read correctly if the session's DateStyle
    // changes later.
    sent.result.dates = ServerDateText::forDateStyle(parameterStatus(conn, "DateStyle"));
    const ClientEncoding &encoding = sent.result.encoding;

    const std::vector<Param> &bound = m_source.params;
    const int n = int(bound.size());
    std::vector<Oid> types(size_t(n), 0);
    // Owns the encoded bytes that values points into, so it must live until the libpq call
    // returns.
    std::vector<QByteArray> storage;
    storage.resize(size_t(n));
    std::vector<const char *> values(size_t(n), nullptr);
    for (int i = 0; i < n; ++i) {
        const Param &p = bound[size_t(i)];
        if (p.kind() == Param::Kind::Unbound)
            throw ProgrammingError(QStringLiteral("Nenhum valor para o parâmetro '%1'.").arg(m_source.names[i]));
        const Param::Sent s = p.sent();
        types[size_t(i)] = s.type;
        // Without text the pointer stays null, which libpq sends as SQL NULL. An empty text still
        // gives a pointer, to a zero-length string, and so remains distinct from NULL.
        if (s.text) {
            storage[size_t(i)] = encoding.encode(*s.text);
            values[size_t(i)] = storage[size_t(i)].constData();
        }
    }

    const QByteArray text = encoding.encode(m_source.pgText);
    if (rowByRow) {
        // The last argument asks for results in text format, which Field relies on when it parses
        // cells. This call takes a single statement even when there are no parameters, unlike
        // PQexec below.
        if (!PQsendQueryParams(conn, text.constData(), n, types.data(), values.data(), nullptr, nullptr, 0))
            throw error(conn, failureOf(conn, nullptr, encoding));
        // Fails only when no query is under way, which the line above rules out.
        PQsetSingleRowMode(conn);
        return sent;
    }
    // Without parameters the simple protocol is used, so a text may hold several statements.
    PgResult &result = sent.result.rows;
    result = PgResult(n == 0 ? PQexec(conn, text.constData())
                             : PQexecParams(conn, text.constData(), n, types.data(), values.data(), nullptr, nullptr, 0));
    // libpq returns no result when it is out of memory or could not send; this counts as a
    // failure, explained by the connection's message.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    // Other statuses, such as those of an empty text or a COPY, are raised as errors too. The
    // message is copied into the exception before sent is destroyed and frees the result.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw error(conn, failureOf(conn, result.get(), encoding));
    return sent;
}

int Statement::rowsHeld() const { return m_result ? PQntuples(m_result->rows.get()) : 0; }

int Statement::fieldCount() const { return m_result ? PQnfields(m_result->rows.get()) : 0; }

QString Statement::fieldName(int column) const
{
    return m_result ? m_result->encoding.decode(PQfname(m_result->rows.get(), column)) : QString();
}

QStringList Statement::fieldNames() const
{
    QStringList names;
    const int count = fieldCount();
    for (int c = 0; c < count; ++c)
        names << fieldName(c);
    return names;
}

int Statement::fieldIndex(const QString &name) const
{
    const int count = fieldCount();
    // Case is ignored because PostgreSQL folds unquoted names to lower case while callers ask for
    // "NOME". When two columns share a name the first one wins.
    for (int c = 0; c < count; ++c)
        if (fieldName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

Field Statement::fieldByName(const QString &name) const
{
    const int c = fieldIndex(name);
    if (c < 0)
        throw ProgrammingError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return Field(m_result, m_row, c);
}

// An index out of range is not refused here, unlike an unknown name in fieldByName(): the field
// simply reads as null.
Field Statement::field(int column) const { return Field(m_result, m_row, column); }

QVariant Statement::value(int column) const { return valueAt(m_row, column); }

QVariant Statement::valueAt(int row, int column) const
{
    // The engine and the exports read every cell through here: the field lives
    // only for this call, so it borrows the result (an aliasing pointer with no
    // owner) instead of taking a share, which would count references per cell.
    const std::shared_ptr<const QueryResult> borrowed(std::shared_ptr<const QueryResult>(), m_result.get());
    // The variant holds its own copy of the data, so nothing points into the borrowed result after
    // the return.
    return Field(borrowed, row, column).value();
}

} // namespace consumo
