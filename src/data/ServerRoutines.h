#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace consumo {

// Small questions to the ERP's database, each one statement on the module's
// connection ("Data_Base"). None keeps state between calls.

// The server's current date and time: the session's wall clock (date() and
// time()) with the session's offset from UTC, so it compares with the local
// clock as the same instant. Read from the clock itself, not from the start of
// the host's transaction.
QDateTime DataServidor();
QString UsuarioAtual();                   // the login of the session (not a role it switched to)
QVariant EmpresaAtual();                  // current company of the session, as int (0 for none)
QString NomeEmpresa(qint64 codigo);       // name upper-cased (a..z only), "<Todas>" for codigo <= 0
std::optional<QImage> LogotipoEmpresa();  // the current company's bitmap logo; never throws
QVariant BuscaValor(const QString &tabela, const QString &coluna, const QString &colunaChave,
                    const QString &condicao, const QVariant &valor);
// The statement lines BuscaValor runs: one line, or two with the condition.
QStringList buscaValorLines(const QString &tabela, const QString &coluna, const QString &colunaChave,
                            const QString &condicao);
QVariant ValorConfiguracao(const QString &coluna);
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const QVariant &valor);
// Whole numbers (decimal texts as the server writes them) under the key, in
// one statement whatever their count.
void InsereListaClausulaIn(int chave, const QStringList &numeros);
// An array literal of whole numbers for a NUMERIC[] parameter. Throws
// ModuleError for a text that is no whole number.
QString listaNumeros(const QStringList &numeros);
// True when the session cannot write: a read-only transaction or session
// default, or a server in recovery (a hot standby).
bool SessaoSomenteLeitura();
bool PermissaoFormulario(const QString &acao, const QString &formulario);

} // namespace consumo
