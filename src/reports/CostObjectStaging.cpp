/*
 * Turns cost object codes typed one per line into a checked list, staged under kKey when the
 * session is writable. stage() reads the codes up to the first malformed line, checks them in one
 * query and stages the valid ones before it throws a ReportStop for the first bad line. A caller
 * that catches one may thus find part of the list staged.
 */
#include "reports/CostObjectStaging.h"

#include "data/Query.h"
#include "data/ServerRoutines.h"
#include "reports/ReportStop.h"

#include <QRegularExpression>
#include <optional>

namespace consumo {

QStringList CostObjectStaging::lines(const QString &listText)
{
    // The two-character line end is tried first; taken as two breaks it would add an empty line
    // and shift the line numbers passed to notANumber().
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

// Trims spaces and control characters, then takes an optional sign and ASCII digits: " -12 " gives
// "-12", while a lone "+" or "1 2" gives an empty string, meaning no number. The size is not
// limited.
QString CostObjectStaging::wholeNumber(const QString &line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && line.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && line.at(to - 1).unicode() <= 0x20)
        --to;
    const QString code = line.mid(from, to - from);
    qsizetype digits = (code.startsWith(QLatin1Char('+')) || code.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (digits == code.size())
        return QString();
    for (qsizetype i = digits; i < code.size(); ++i)
        if (code.at(i) < QLatin1Char('0') || code.at(i) > QLatin1Char('9'))
            return QString();
    return code;
}

CostObjectStage CostObjectStaging::stage(const QString &listText)
{
    CostObjectStage result;
    result.written = m_session == Session::Writable;
    if (result.written)
        LimpaClausulaIn(kKey);
    if (listText.isEmpty())
        return result;
    result.allFlag = 0;

    // The lines up to the first that is no whole number; that one stops the
    // run once the lines before it are checked and staged.
    struct Typed {
        QString line;
        QString code;
    };
    QList<Typed> typed;
    std::optional<ReportStop> malformed;
    const QStringList all = lines(listText);
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (isBlank(all[i]))
            continue;
        const QString code = wholeNumber(all[i]);
        if (code.isEmpty()) {
            // Blank lines count in i: for "10", an empty line and "abc", the number passed is 3.
            malformed.emplace(notANumber(int(i + 1), all[i]), ReportStop::Icon::Error, ReportStop::Focus::CostObjects);
            break;
        }
        typed.append({all[i], code});
    }

    if (!typed.isEmpty()) {
        QStringList codes;
        for (const Typed &t : typed)
            codes << t.code;
        m_validation.close();
        m_validation.paramByName(QStringLiteral("codigos_objeto_custo")).setText(listaNumeros(codes));
        m_validation.open();
        QString lastCode;
        QString lastDescription;
        std::optional<ReportStop> unknown;
        for (const Typed &t : typed) {
            // Rows are matched to the typed codes by position, so the query must return them in
            // the typed order; a null code or too few rows marks the typed line as unregistered.
            if (m_validation.eof() || m_validation.fieldByName(QStringLiteral("codigo_objeto_custo")).isNull()) {
                unknown.emplace(notRegistered(t.line), ReportStop::Icon::Error, ReportStop::Focus::CostObjects);
                break;
            }
            lastCode = m_validation.fieldByName(QStringLiteral("codigo_objeto_custo")).asString();
            lastDescription = m_validation.fieldByName(QStringLiteral("descricao")).asString();
            result.codes << lastCode;
            result.caption = result.caption.isEmpty() ? lastCode : result.caption + QStringLiteral(" - ") + lastCode;
            ++result.count;
            m_validation.next();
        }
        if (result.written)
            InsereListaClausulaIn(kKey, result.codes);
        // An unknown code stands above the malformed line, so it is thrown first.
        if (unknown)
            throw *unknown;
        if (result.count == 1)
            result.caption = lastCode + QStringLiteral(" - ") + lastDescription;
    }
    if (malformed)
        throw *malformed;
    return result;
}

} // namespace consumo
