/*
 * Drives a file writer into failure and reads CSV and XLSX output back for comparison. The two
 * verify functions take the writer as a callable, so different formats can share the same checks,
 * and both list the folder afterwards to see what was left. For reading back, readXlsxSheet has
 * xlsx2csv turn a sheet into CSV, splits it with parseCsv and decodes the fields; sameValue then
 * judges a field by the type of the expected value.
 */
#include "ExportFixture.h"

#include "engine/MemoryRowSource.h"
#include "export/ExportError.h"
#include "export/RowSourceRows.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace consumo::test {

// With 5000 rows allowed, call 5001 throws. It never returns false, so a writer cannot take the
// failure for the normal end.
bool FailingRows::next()
{
    if (m_left == 0)
        throw ExportError(QStringLiteral("conexão perdida"));
    --m_left;
    return true;
}

void verifyFailureKeepsTarget(const WriteFile &write, const QStringList &fields, const QString &fileName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    {
        // The block closes the old file, so its bytes are on disk and no handle is open when the
        // writer runs.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
    }
    FailingRows rows(fields, 5000);
    QVERIFY_THROWS_EXCEPTION(ExportError, write(rows, path));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("anterior"));
    // Hidden files are listed too, so a leftover temporary file fails this check.
    QCOMPARE(filesIn(dir.path()), QStringList{fileName});
}

void verifyUnwritableTarget(const WriteFile &write, const QStringList &fields, const QString &relativePath)
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    const QString path = dir.filePath(relativePath);
    // The row has one value, so callers pass a single field name.
    MemoryRowSource source(fields);
    source.addRow({QStringLiteral("1")});
    RowSourceRows rows(source);
    try {
        write(rows, path);
        QFAIL("no error");
    } catch (const OutputFileError &e) {
        QCOMPARE(e.path(), path);
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QCOMPARE(filesIn(dir.path()), QStringList{});
    // Looks inside the folder as well, where a writer given "pasta" as its target might leave
    // something.
    QVERIFY(QDir(dir.filePath(QStringLiteral("pasta"))).isEmpty());
}

QList<QStringList> parseCsv(const QByteArray &bytes, char separator)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool pending = false; // a record has started
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote is tested before a closing one: "b""c" gives b"c, where the other
            // order would end the field at b.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            // A quoted empty field adds no characters, yet it starts a record that must be kept at
            // the end of the text.
            pending = true;
        } else if (c == QLatin1Char(separator)) {
            record << field;
            field.clear();
            pending = true;
        } else if (c == u'\r' || c == u'\n') {
            // CRLF is taken as one ending, or its line feed would add an empty record.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            record << field;
            records << record;
            record.clear();
            field.clear();
            pending = false;
        } else {
            field += c;
            pending = true;
        }
    }
    if (pending) {
        record << field;
        records << record;
    }
    return records;
}

namespace {

// Four hex digits are one UTF-16 unit. A single pass turns _x005F_x000D_ into the literal _x000D_,
// because decoded text is not scanned again.
QString decodeCellText(const QString &text)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at) + QChar(m.captured(1).toUShort(nullptr, 16));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

} // namespace

QList<QStringList> readXlsxSheet(const QString &path, const QString &sheet, const QString &dateFormat)
{
    const QByteArray csv = runTool(QStringLiteral("xlsx2csv"),
                                   {QStringLiteral("-d"), QStringLiteral(";"), QStringLiteral("-f"), dateFormat,
                                    QStringLiteral("-n"), sheet, path});
    QList<QStringList> rows = parseCsv(csv, ';');
    // Decoding follows splitting, so an escape that yields a semicolon or line break cannot divide
    // a field.
    for (QStringList &row : rows) {
        for (QString &field : row)
            field = decodeCellText(field);
    }
    return rows;
}

bool sameValue(const QVariant &expected, const QString &actual, bool decimalComma, int decimals)
{
    if (expected.isNull())
        return actual.isEmpty();
    switch (expected.typeId()) {
    case QMetaType::LongLong: {
        // Whole numbers keep every digit; a reader may spell a number that a
        // spreadsheet holds exactly as a double ("1300.0").
        const qint64 whole = expected.toLongLong();
        if (actual == QString::number(whole))
            return true;
        bool ok = false;
        // Up to 15 digits a double is exact. Beyond that, neighbouring integers can share one
        // double, so only the digit comparison above counts.
        return qAbs(whole) <= Q_INT64_C(999999999999999) && actual.toDouble(&ok) == double(whole) && ok;
    }
    case QMetaType::Double: {
        QString number = actual;
        if (decimalComma)
            number.replace(u',', u'.');
        bool ok = false;
        const double value = decimals < 0 ? expected.toDouble()
                                          : QString::number(expected.toDouble(), 'f', decimals).toDouble();
        // qFuzzyCompare is relative and useless against 0, hence the 1 on both sides. An empty
        // text converts to 0 but clears ok, so it does not pass as zero.
        return qFuzzyCompare(number.toDouble(&ok) + 1, value + 1) && ok;
    }
    case QMetaType::QDate:
        return actual == expected.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return actual == expected.toString();
    }
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace consumo::test
