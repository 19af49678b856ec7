#pragma once

#include <QString>
#include <QStringList>

namespace consumo {

class Query;

// What the cost-object list left for the statement: the codes staged (under
// key 1 of the scratch value list, or only here on a session that cannot
// write) and the caption of the header line.
struct CostObjectStage {
    int count = 0;       // lines validated and staged
    QString caption;     // codes joined by " - "; code and description when there is one
    int allFlag = 1;     // TODOS_OBJ_CUSTO: 1 when the list is empty
    QStringList codes;   // the staged codes as the server writes them, in the list's order
    bool written = true; // false when the codes were not written to the scratch list
};

// Validates the typed cost-object codes and stages them: the whole list in one
// validation statement and one insert, whatever its length. Codes are whole
// numbers of any width; they travel as decimal text, never through a machine
// integer.
class CostObjectStaging {
public:
    static constexpr int kKey = 1;
    enum class Session { Writable, ReadOnly };

    explicit CostObjectStaging(Query &validation, Session session = Session::Writable)
        : m_validation(validation), m_session(session) {}

    // On a writable session clears key 1 first and stages there. Lines are
    // taken in order, blank ones skipped; the first line that is no whole
    // number, or whose code is not registered, stops with ReportStop (error
    // icon) and the lines before it stay staged. On a read-only session nothing
    // is written: the codes are only returned.
    CostObjectStage stage(const QString &listText);

    static QStringList lines(const QString &listText);
    // Blank after trimming blanks and control characters at both ends.
    static bool isBlank(const QString &line);
    // The line without blanks and control characters at both ends when it is a
    // whole number in ASCII digits with an optional sign; empty otherwise.
    static QString wholeNumber(const QString &line);
    static QString notRegistered(const QString &line)
    {
        return QStringLiteral("Objeto Custo (") + line + QStringLiteral(") não cadastrado!");
    }
    static QString notANumber(int lineNumber, const QString &line)
    {
        return QStringLiteral("Objeto de Custo, linha %1 (%2): o código não é um número inteiro.")
            .arg(lineNumber)
            .arg(line);
    }

private:
    Query &m_validation;   // Q_ValidaObjetoCusto
    Session m_session;
};

} // namespace consumo
