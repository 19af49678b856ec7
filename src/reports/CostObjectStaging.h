#pragma once

#include <QString>
#include <QStringList>

namespace consumo {

class Query;

// What the cost-object list left for the statement: the codes staged under
// key 1 of the scratch value list and the caption of the header line.
struct CostObjectStage {
    int count = 0;       // lines validated and staged
    QString caption;     // codes joined by " - "; code and description when there is one
    int allFlag = 1;     // TODOS_OBJ_CUSTO: 1 when the list is empty
};

// Validates the typed cost-object codes one line at a time and stages them.
class CostObjectStaging {
public:
    static constexpr int kKey = 1;

    explicit CostObjectStaging(Query &validation) : m_validation(validation) {}

    // Clears key 1, then checks and stages each line that is not blank. A code
    // with no cost object stops with ReportStop (error icon); the lines before
    // it stay staged. A line the server cannot read as a number fails with the
    // server's error.
    CostObjectStage stage(const QString &listText);

    static QStringList lines(const QString &listText);
    // Blank after trimming blanks and control characters at both ends.
    static bool isBlank(const QString &line);
    static QString notRegistered(const QString &line)
    {
        return QStringLiteral("Objeto Custo (") + line + QStringLiteral(") não cadastrado!");
    }

private:
    Query &m_validation;   // Q_ValidaObjetoCusto
};

} // namespace consumo
