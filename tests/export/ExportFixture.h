#pragma once

#include "export/ExportRows.h"
#include "support/TestFiles.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>

namespace consumo::test {

// Rows that fail while being read, as a dropped connection would.
class FailingRows : public ExportRows {
public:
    FailingRows(QStringList fieldNames, int rowsBeforeFailure)
        : m_fieldNames(std::move(fieldNames)), m_left(rowsBeforeFailure) {}

    QStringList fieldNames() const override { return m_fieldNames; }
    bool next() override;
    QVariant value(int field) const override { return QStringLiteral("valor %1").arg(field); }

private:
    QStringList m_fieldNames;
    int m_left;
};

// A writer's run into a file.
using WriteFile = std::function<void(ExportRows &rows, const QString &path)>;

// Rows that fail half-way leave an existing target with its old bytes and
// nothing else in its folder.
void verifyFailureKeepsTarget(const WriteFile &write, const QStringList &fields, const QString &fileName);
// A target in a missing folder, or that is a folder, raises OutputFileError
// naming it, and nothing is left behind.
void verifyUnwritableTarget(const WriteFile &write, const QStringList &fields, const QString &relativePath);

// Records of RFC 4180 text with the given separator ("" quotes, line breaks
// inside quotes); CRLF and LF both end a record.
QList<QStringList> parseCsv(const QByteArray &text, char separator);

// The rows of a sheet as xlsx2csv prints them (dates in the strftime format
// given), with the "_xHHHH_" escapes decoded as a spreadsheet program does.
QList<QStringList> readXlsxSheet(const QString &path, const QString &sheet,
                                 const QString &dateFormat = QStringLiteral("%d/%m/%Y %H:%M:%S"));

// Whether a value read back from a CSV file or a sheet is the statement's:
// numbers compared as numbers (with a decimal comma in CSV; rounded to
// `decimals` first unless it is -1), whole numbers digit for digit, dates as
// "dd/mm/yyyy", null as an empty field.
bool sameValue(const QVariant &expected, const QString &actual, bool decimalComma, int decimals = -1);

// Names of the files in a folder, hidden ones included.
QStringList filesIn(const QString &folder);

} // namespace consumo::test
