/*
 * Answers small questions about the session and fills the table of IN-clause values, each function
 * with its own Query on the default database. The SQL comes from a named statement or is put
 * together from lines; parameters are then bound by name and the statement is opened or executed.
 * Values read leave as Qt types, so nothing refers to the Query once it is gone. Failures come out
 * as exceptions, except in LogotipoEmpresa(), which turns them into an empty answer.
 */
#include "data/ServerRoutines.h"

#include "base/DatabaseError.h"
#include "base/ModuleError.h"
#include "base/VariantText.h"
#include "data/Query.h"
#include "data/ServerText.h"
#include "data/Statements.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

namespace consumo {

namespace {
// Returns q itself so that a call such as open() can follow in the same expression.
Query &load(Query &q, const char *name)
{
    loadDataStatement(q, QString::fromLatin1(name));
    return q;
}
} // namespace

QDateTime DataServidor()
{
    Query q;
    load(q, "data_servidor").open();
    const Field data = q.fieldByName(QStringLiteral("Data"));
    const QDateTime wall = data.asDateTime();
    // An empty, infinite or unreadable answer gives an invalid QDateTime; the error then shows the
    // text that was received.
    if (!wall.isValid())
        throw DatabaseError(QStringLiteral("Data do servidor não reconhecida: \"%1\".").arg(data.asString()));
    // The offset is in seconds, as QDateTime expects. A wall clock of 10:20 with -10800 stays
    // 10:20 on display and equals 13:20 UTC when compared.
    const int offset = int(q.fieldByName(QStringLiteral("Deslocamento")).asInteger());
    return QDateTime(wall.date(), wall.time(), Qt::OffsetFromUTC, offset);
}

QString UsuarioAtual()
{
    Query q;
    load(q, "usuario_atual").open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

QVariant EmpresaAtual()
{
    Query q;
    load(q, "empresa_atual").open();
    // A null reads as 0 through asInteger(), so the caller gets the int 0 and not an empty
    // variant.
    return QVariant(int(q.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

QString NomeEmpresa(qint64 codigo)
{
    // Codes of zero or less are answered without asking the server.
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    Query q;
    load(q, "nome_empresa");
    q.paramByName(QStringLiteral("empresa")).setInteger(codigo);
    q.open();
    QString name = q.fieldByName(QStringLiteral("NOME")).asString();
    // Only a to z change case; accented letters stay as they are.
    for (QChar &c : name)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return name;
}

std::optional<QImage> LogotipoEmpresa()
{
    try {
        Query q;
        load(q, "logotipo_empresa").open();
        // No row and a null column both mean no logo.
        if (q.isEmpty() || q.fieldByName(QStringLiteral("LOGOTIPO")).isNull())
            return std::nullopt;
        QByteArray bytes = q.fieldByName(QStringLiteral("LOGOTIPO")).asBytes();
        // The buffer reads straight from bytes and the reader from the buffer, so both must stay
        // alive until read() is done.
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "bmp");
        // Holds the reader to the "bmp" format given above, instead of letting it choose a decoder
        // from the content.
        reader.setDecideFormatFromContent(false);
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

QStringList buscaValorLines(const QString &tabela, const QString &coluna, const QString &colunaChave,
                            const QString &condicao)
{
    // The key is the parameter named "1". BuscaValor() binds only that one, so any other parameter
    // name in condicao would make send() throw for want of a value.
    QStringList lines{QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela
                      + QStringLiteral(" WHERE ") + colunaChave + QStringLiteral(" = :1")};
    // The brackets keep an OR in the condition from widening the search past the key: "A OR B"
    // becomes "AND (A OR B)".
    if (!condicao.isEmpty())
        lines << QStringLiteral("AND (") + condicao + QLatin1Char(')');
    return lines;
}

QVariant BuscaValor(const QString &tabela, const QString &coluna, const QString &colunaChave,
                    const QString &condicao, const QVariant &valor)
{
    // Names and the condition come from the module's own fixed texts; the key
    // value is always a bound parameter.
    Query q;
    for (const QString &line : buscaValorLines(tabela, coluna, colunaChave, condicao))
        q.addLine(line);
    // The value goes as text of undeclared type, which lets the server convert it to the type of
    // the key column.
    q.paramByName(QStringLiteral("1")).setText(serverText(valor));
    q.open();
    if (q.isEmpty())
        return QVariant();
    // Only the first row counts. A null in it also gives an empty QVariant, so callers cannot tell
    // it from no row.
    return q.field(0).value();
}

QVariant ValorConfiguracao(const QString &coluna)
{
    Query q;
    q.addLine(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM KARVO.CONFIG_KARVO"));
    q.open();
    if (q.isEmpty())
        return QVariant();
    // The same text serves as select item and as field name, so coluna must be a plain column
    // name; an expression would come back under another name and fieldByName() would throw.
    return q.fieldByName(coluna).value();
}

void LimpaClausulaIn(int chave)
{
    Query q;
    load(q, "limpa_clausula_in");
    // paramByName() upper-cases what it is given, so the case used here need not match the
    // statement's.
    q.paramByName(QStringLiteral("Chave")).setInteger(chave);
    q.execSQL();
}

void InsereClausulaIn(int chave, const QVariant &valor)
{
    QString column;
    // A null value has no usable type and is rejected below like any unsupported one.
    const int type = valor.isNull() ? int(QMetaType::UnknownType) : valor.typeId();
    // Every integer type counts, whatever its width or sign (query fields give 64-bit ones).
    if (isIntegerType(type) || type == QMetaType::Float || type == QMetaType::Double)
        column = QStringLiteral("NUMERO ) ");
    else if (type == QMetaType::QDate || type == QMetaType::QDateTime)
        column = QStringLiteral("DATA )");
    else if (type == QMetaType::QString || type == QMetaType::QByteArray)
        column = QStringLiteral("CARACTER ) ");
    else
        throw ModuleError(QStringLiteral("Tipo de dado inválido!"));
    Query q;
    // The column text closes the bracket opened here: for the integer 7 the lines read INSERT INTO
    // KARVO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS ).
    q.addLine(QStringLiteral("INSERT INTO KARVO.CLAUSULA_IN ( CHAVE , "));
    q.addLine(column);
    q.addLine(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.paramByName(QStringLiteral("CHAVE")).setInteger(chave);
    q.paramByName(QStringLiteral("DADOS")).setText(serverText(valor));
    q.execSQL();
}

QString listaNumeros(const QStringList &numeros)
{
    // A comma, brace or quote fails this pattern, so the texts can be joined without quoting: "12"
    // and "-3" give {12,-3}. An empty list gives {}.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]*)?$"));
    for (const QString &n : numeros)
        if (!whole.match(n).hasMatch())
            throw ModuleError(QStringLiteral("Número inválido para a lista: \"%1\".").arg(n));
    return QLatin1Char('{') + numeros.join(QLatin1Char(',')) + QLatin1Char('}');
}

void InsereListaClausulaIn(int chave, const QStringList &numeros)
{
    // With no numbers there is nothing to insert, and the server is not asked.
    if (numeros.isEmpty())
        return;
    Query q;
    load(q, "insere_lista_clausula_in");
    q.paramByName(QStringLiteral("CHAVE")).setInteger(chave);
    q.paramByName(QStringLiteral("NUMEROS")).setText(listaNumeros(numeros));
    q.execSQL();
}

bool SessaoSomenteLeitura()
{
    Query q;
    load(q, "sessao_somente_leitura").open();
    // A null reads as 0 and so counts as a session that can write.
    return q.fieldByName(QStringLiteral("SOMENTE_LEITURA")).asInteger() == 1;
}

bool PermissaoFormulario(const QString &acao, const QString &formulario)
{
    Q_UNUSED(acao)
    Q_UNUSED(formulario)
    return true;
}

} // namespace consumo
