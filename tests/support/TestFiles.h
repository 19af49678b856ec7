#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace consumo::test {

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);
// Writes the bytes into a new or emptied file (a failed check when it cannot).
void writeFileBytes(const QString &path, const QByteArray &bytes);
// Standard output of a program that must succeed; empty after a failed check.
QByteArray runTool(const QString &program, const QStringList &arguments);
// The text of a PDF as pdftotext lays it out (UTF-8), pages split by form feeds.
QString pdfText(const QString &path);

} // namespace consumo::test
