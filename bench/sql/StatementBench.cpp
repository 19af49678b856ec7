/*
 * Runs the benchmarks' statements through Query on the database the caller has attached
 * beforehand. A measurement calls stage with a filter's cost object, then times a run that binds
 * the same filter and opens the statement. The two must agree: bind leaves LISTA_OBJ_CUSTO null,
 * so the statement reads the list that stage wrote.
 */
#include "StatementBench.h"

#include "data/Query.h"

#include <QElapsedTimer>
#include <algorithm>

namespace consumo::bench {

const QStringList &reportStatementNames()
{
    static const QStringList names{QStringLiteral("Q_Relatorio"), QStringLiteral("Q_RelatorioDetalhe"),
                                   QStringLiteral("Q_RelatorioObjetoCusto"),
                                   QStringLiteral("Q_RelatorioObjetoCustoDetalhe")};
    return names;
}

void stage(double costObject)
{
    Query clear;
    clear.setSql(QStringLiteral("DELETE FROM KARVO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    clear.paramByName(QStringLiteral("Chave")).setInteger(1);
    clear.execSQL();
    if (costObject == 0)
        return;
    Query insert;
    insert.setSql(QStringLiteral("INSERT INTO KARVO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"));
    insert.paramByName(QStringLiteral("CHAVE")).setInteger(1);
    // Fixed notation without decimals, as the default would write 1234567 as 1.23457e+06.
    insert.paramByName(QStringLiteral("DADOS")).setText(QString::number(costObject, 'f', 0));
    insert.execSQL();
}

void bind(Query &q, int valor, const Filter &f, QDate from, QDate to)
{
    // Only parameters the statement has are set, so statements with different sets can share this
    // loop. CODIGO_MATERIAL is tested before the CODIGO_ prefix, which would otherwise bind it to
    // 0.
    for (const QString &name : q.paramNames()) {
        Param &p = q.paramByName(name);
        if (name == QLatin1String("DATA_INICIAL"))
            p.setDate(from);
        else if (name == QLatin1String("DATA_FINAL"))
            p.setDate(to);
        else if (name == QLatin1String("VALOR"))
            p.setInteger(valor);
        else if (name == QLatin1String("INCLUIR_FILHOS"))
            p.setText(QStringLiteral("S"));
        else if (name == QLatin1String("CODIGO_MATERIAL"))
            p.setInteger(qint64(f.material));   // codes are bound as the run binds them
        else if (name == QLatin1String("TODOS_OBJ_CUSTO"))
            p.setDouble(f.costObject == 0 ? 1 : 0);
        else if (name == QLatin1String("LISTA_OBJ_CUSTO"))
            p.setNull();   // the staged list is read
        else if (name.startsWith(QLatin1String("CODIGO_")))
            p.setInteger(0);
        else if (name == QLatin1String("TIPO"))
            p.setDouble(0);
        else   // ESTOQUE, ADMATERIAL, ADSERVICO, EXIBE_*
            p.setDouble(1);
    }
}

double timeIt(int repeat, const std::function<int()> &run, int &rows)
{
    // -1 stands for no run yet, and is returned when repeat is below 1. Runs of 12, 9 and 10 ms
    // give 9.
    double best = -1;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        rows = run();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

// A plain SET lasts for the session, so a caller that changes a setting has to reset it.
void setting(const QString &sql)
{
    Query q;
    q.setSql(sql);
    q.execSQL();
}

// With an even count the upper middle value is the median: 1, 2, 3, 4 gives "1.00 / 3.00 / 4.00".
// An empty list gives a null string.
QString minMedianMax(QList<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return QString();
    return QStringLiteral("%1 / %2 / %3")
        .arg(values.first(), 0, 'f', 2)
        .arg(values.at(values.size() / 2), 0, 'f', 2)
        .arg(values.last(), 0, 'f', 2);
}

} // namespace consumo::bench
