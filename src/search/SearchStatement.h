#pragma once

#include <QString>
#include <QStringList>

namespace consumo {

// The statement lines of the search dialogs: the caller's statement wrapped as
// an inline view, then the WHERE and ORDER BY marker lines. The filter line
// lives right after the WHERE marker and the sort line after the ORDER BY
// marker, so each can be replaced without touching the caller's part.
class SearchStatement {
public:
    enum class Envelope { Global, Relatorio };

    static QString whereMarker() { return QStringLiteral("/* Clausula WHERE */"); }
    static QString orderByMarker() { return QStringLiteral("/* Clausula ORDER BY */"); }

    // The base lines around the caller's statement (kept as one line).
    static QStringList base(Envelope envelope, const QString &callerSql);

    // Drops whatever lies between the last WHERE marker and the last ORDER BY
    // marker and puts filterLine there; the sort line stays.
    static void replaceFilter(QStringList &lines, const QString &filterLine);
    // Drops the last ORDER BY marker and everything after it, then adds the
    // marker again followed by sortLine (none when empty).
    static void replaceSort(QStringList &lines, const QString &sortLine);

    // "ORDER BY" and the quoted column name.
    static QString sortLine(const QString &column);

private:
    static qsizetype lastLineContaining(const QStringList &lines, const QString &marker);
};

} // namespace consumo
