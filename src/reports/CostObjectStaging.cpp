#include "reports/CostObjectStaging.h"

#include "data/Query.h"
#include "data/ServerRoutines.h"
#include "reports/ReportStop.h"

#include <QRegularExpression>

namespace consumo {

QStringList CostObjectStaging::lines(const QString &listText)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r|\u2029"));
    return listText.split(breaks);
}

bool CostObjectStaging::isBlank(const QString &line)
{
    for (const QChar c : line)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

CostObjectStage CostObjectStaging::stage(const QString &listText)
{
    CostObjectStage result;
    LimpaClausulaIn(kKey);
    if (listText.isEmpty())
        return result;
    result.allFlag = 0;
    QString lastCode;
    QString lastDescription;
    for (const QString &line : lines(listText)) {
        if (isBlank(line))
            continue;
        m_validation.close();
        m_validation.paramByName(QStringLiteral("codigo_objeto_custo")).setText(line);
        m_validation.open();
        if (m_validation.isEmpty())
            throw ReportStop(notRegistered(line), ReportStop::Icon::Error, ReportStop::Focus::CostObjects);
        const Field code = m_validation.fieldByName(QStringLiteral("codigo_objeto_custo"));
        InsereClausulaIn(kKey, QVariant(int(code.asInteger())));
        lastCode = code.asString();
        lastDescription = m_validation.fieldByName(QStringLiteral("descricao")).asString();
        result.caption = result.caption.isEmpty() ? lastCode : result.caption + QStringLiteral(" - ") + lastCode;
        ++result.count;
    }
    if (result.count == 1)
        result.caption = lastCode + QStringLiteral(" - ") + lastDescription;
    return result;
}

} // namespace consumo
