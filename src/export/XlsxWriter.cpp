#include "export/XlsxWriter.h"

#include "export/ExportCell.h"
#include "export/ExportError.h"
#include "export/SpreadsheetFormat.h"
#include "export/XlsxWorkbook.h"

#include "base/SafeFileWriter.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <xlsxwriter.h>

namespace consumo {

namespace {

constexpr qint64 kProgressEvery = 4096;
constexpr qint64 kMaxDataRows = LXW_ROW_MAX - 1; // below the header row
constexpr double kMaxWidth = 60;
constexpr qsizetype kMaxCellText = 32767; // characters a cell holds
constexpr qint64 kMaxExactInteger = 999999999999999; // 15 digits

// The formats a column's cells take, all owned by the workbook.
struct ColumnFormats {
    lxw_format *number = nullptr;   // null: General
    lxw_format *date = nullptr;
    lxw_format *dateTime = nullptr;
    lxw_format *midnight = nullptr; // a timestamp at midnight
};

class FormatSet {
public:
    explicit FormatSet(XlsxWorkbook &book) : m_book(book) {}

    lxw_format *numberFormat(const QString &code)
    {
        auto it = m_formats.constFind(code);
        if (it == m_formats.cend()) {
            lxw_format *f = m_book.addFormat();
            format_set_num_format(f, code.toUtf8().constData());
            it = m_formats.insert(code, f);
        }
        return *it;
    }

    ColumnFormats forColumn(const ExportColumn &c)
    {
        ColumnFormats f;
        const bool dated = c.kind == ExportColumn::Kind::Date || c.kind == ExportColumn::Kind::DateTime;
        if (c.kind == ExportColumn::Kind::Number && !c.cellFormat.isEmpty())
            f.number = numberFormat(c.cellFormat);
        f.date = numberFormat(dated && !c.cellFormat.isEmpty() ? c.cellFormat : SpreadsheetFormat::dateFormat());
        f.dateTime = c.kind == ExportColumn::Kind::DateTime && !c.cellFormat.isEmpty()
            ? f.date
            : numberFormat(SpreadsheetFormat::dateTimeFormat());
        // A date column shows a timestamp at midnight as the date alone.
        f.midnight = c.kind == ExportColumn::Kind::Date ? f.date : f.dateTime;
        return f;
    }

private:
    XlsxWorkbook &m_book;
    QHash<QString, lxw_format *> m_formats;
};

// Text as a cell holds it. libxlsxwriter writes control characters as
// "_xHHHH_", which a spreadsheet reads back as the character; text that
// already looks like such an escape gets its underscore escaped, or it would
// be read back as another character.
QString escaped(QStringView text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text.toString();
    static const QRegularExpression escape(QStringLiteral("_(?=[xX][0-9A-Fa-f]{4}_)"));
    return text.toString().replace(escape, QStringLiteral("_x005F_"));
}

// Characters as the library counts them: a surrogate pair is one.
qsizetype codePoints(const QString &text)
{
    qsizetype n = text.size();
    for (QChar c : text)
        n -= c.isLowSurrogate() ? 1 : 0;
    return n;
}

// A cell holds at most 32 767 characters: a longer text is cut and ends with
// a mark that tells it was cut and how long it was, so the workbook is
// written all the same.
QByteArray cellText(QStringView text)
{
    QString cell = escaped(text);
    if (cell.size() <= kMaxCellText || codePoints(cell) <= kMaxCellText)
        return cell.toUtf8();
    const QString mark = QStringLiteral(" [… texto cortado: %1 caracteres no total]").arg(text.size());
    qsizetype keep = kMaxCellText - mark.size();
    for (;;) {
        if (keep > 0 && text.at(keep - 1).isHighSurrogate())
            --keep;
        cell = escaped(text.left(keep)) + mark;
        const qsizetype length = codePoints(cell);
        if (length <= kMaxCellText)
            return cell.toUtf8();
        // Escapes make the cell longer than the text: shrink in proportion.
        keep = qMin(keep - 1, keep * (kMaxCellText - mark.size()) / (length - mark.size()));
    }
}

bool excelDate(const QDate &d) { return d.year() >= 1900 && d.year() <= 9999; }

// Writes one cell; returns its width in characters, for the column's width.
int writeCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const ExportCell &cell,
              const ColumnFormats &formats, int *status)
{
    switch (cell.type) {
    case ExportCell::Type::Empty:
        *status = LXW_NO_ERROR;
        return 0;
    case ExportCell::Type::Integer: {
        // A spreadsheet keeps 15 significant digits of a number: a longer whole
        // number (a code) is written as its digits, so that none changes.
        if (cell.integer > kMaxExactInteger || cell.integer < -kMaxExactInteger) {
            const QByteArray digits = QByteArray::number(cell.integer);
            *status = worksheet_write_string(sheet, row, col, digits.constData(), nullptr);
            return int(digits.size());
        }
        *status = worksheet_write_number(sheet, row, col, double(cell.integer), formats.number);
        return 12;
    }
    case ExportCell::Type::Number:
    case ExportCell::Type::NumericText:
        *status = worksheet_write_number(sheet, row, col, cell.number, formats.number);
        return 14;
    case ExportCell::Type::Date:
    case ExportCell::Type::DateTime: {
        const bool timed = cell.type == ExportCell::Type::DateTime;
        if (!excelDate(cell.date)) { // outside a spreadsheet's calendar: as text
            const QString text = timed ? QStringLiteral("%1 %2").arg(cell.date.toString(u"dd/MM/yyyy"),
                                                                     cell.time.toString(u"HH:mm:ss"))
                                       : cell.date.toString(u"dd/MM/yyyy");
            *status = worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr);
            return int(text.size());
        }
        lxw_datetime dt{cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0};
        lxw_format *format = formats.date;
        if (timed) {
            dt.hour = cell.time.hour();
            dt.min = cell.time.minute();
            dt.sec = cell.time.second() + cell.time.msec() / 1000.0;
            format = cell.time == QTime(0, 0) ? formats.midnight : formats.dateTime;
        }
        *status = worksheet_write_datetime(sheet, row, col, &dt, format);
        return timed ? 19 : 10;
    }
    case ExportCell::Type::Text:
        *status = worksheet_write_string(sheet, row, col, cellText(cell.text()).constData(), nullptr);
        return int(cell.text().size());
    }
    *status = LXW_NO_ERROR;
    return 0;
}

QString place(qint64 row, const ExportColumn &column)
{
    if (row == 0)
        return QStringLiteral("cabeçalho da coluna \"%1\"").arg(column.header);
    return QStringLiteral("linha %1, coluna \"%2\"").arg(row).arg(column.header);
}

// Lines of text down the first column of a sheet.
void writeLines(const XlsxWorkbook &book, lxw_worksheet *sheet, const QString &sheetName, const QStringList &lines)
{
    int width = 0;
    for (lxw_row_t r = 0; r < lxw_row_t(lines.size()); ++r) {
        const QString &line = lines.at(r);
        book.check(worksheet_write_string(sheet, r, 0, cellText(line).constData(), nullptr),
                   QStringLiteral("folha \"%1\", linha %2").arg(sheetName).arg(r + 1));
        width = qMax(width, int(line.size()));
    }
    book.check(worksheet_set_column(sheet, 0, 0, qMin(2 * kMaxWidth, width + 2.0), nullptr));
}

} // namespace

XlsxWriter::XlsxWriter(QList<ExportColumn> columns)
    : m_columns(std::move(columns))
{
}

QString XlsxWriter::rowsSheetName() { return QStringLiteral("Consumo"); }

QString XlsxWriter::filterSheetName() { return QStringLiteral("Filtro"); }

qint64 XlsxWriter::write(ExportRows &rows, const QString &path)
{
    SafeFileWriter out = SafeFileWriter::forPath(path);
    return write(rows, out);
}

qint64 XlsxWriter::write(ExportRows &rows, SafeFileWriter &out)
{
    const QString path = out.path();
    const QList<int> fields = rows.fieldIndexes(m_columns);
    if (m_columns.size() > LXW_COL_MAX)
        throw ExportError(QStringLiteral("Uma planilha comporta no máximo %1 colunas.").arg(LXW_COL_MAX));
    const qint64 known = rows.size();
    if (known > kMaxDataRows)
        throw ExportError(QStringLiteral("O resultado tem %1 linhas; uma planilha comporta no máximo %2.")
                              .arg(known).arg(kMaxDataRows));

    // The target is replaced only when the whole workbook is there: the
    // library writes it into a temporary file beside the target, and keeps its
    // own scratch files in the same folder, so that a full system temporary
    // folder does not matter.
    try {
        out.open();
    } catch (const FileWriteError &e) {
        throw OutputFileError(e);
    }
    // The library's scratch files go into the writer's private folder, with
    // the workbook it reopens by name when it closes.
    const QByteArray folder = out.privateFolder();

    qint64 count = 0;
    {
        XlsxWorkbook book(out.temporaryNativePath(), folder, path);
        lxw_worksheet *sheet = book.addSheet(rowsSheetName());
        lxw_worksheet *filter = book.addSheet(filterSheetName());
        FormatSet formats(book);
        lxw_format *bold = book.addFormat();
        format_set_bold(bold);

        QList<ColumnFormats> columnFormats;
        QList<int> widths;
        for (lxw_col_t c = 0; c < m_columns.size(); ++c) {
            const ExportColumn &column = m_columns.at(c);
            columnFormats.append(formats.forColumn(column));
            widths.append(int(column.header.size()));
            book.check(worksheet_write_string(sheet, 0, c, cellText(column.header).constData(), bold), place(0, column));
        }

        while (rows.next()) {
            if (count == kMaxDataRows)
                throw ExportError(QStringLiteral("O resultado tem mais de %1 linhas, o máximo de uma planilha.")
                                      .arg(kMaxDataRows));
            ++count;
            for (lxw_col_t c = 0; c < m_columns.size(); ++c) {
                const ExportColumn &column = m_columns.at(c);
                int status = LXW_NO_ERROR;
                const QVariant value = rows.value(fields.at(c));
                const int width = writeCell(sheet, lxw_row_t(count), c, ExportCell::from(value, column.kind),
                                            columnFormats.at(c), &status);
                if (status != LXW_NO_ERROR)
                    book.check(status, place(count, column));
                widths[c] = qMax(widths.at(c), width);
            }
            if (count % kProgressEvery == 0 && m_progress)
                m_progress(count);
        }

        worksheet_freeze_panes(sheet, 1, 0);
        if (!m_columns.isEmpty()) {
            book.check(worksheet_autofilter(sheet, 0, 0, lxw_row_t(count), lxw_col_t(m_columns.size() - 1)));
            for (lxw_col_t c = 0; c < m_columns.size(); ++c)
                book.check(worksheet_set_column(sheet, c, c, qMin(kMaxWidth, widths.at(c) + 2.0), nullptr));
        }

        writeLines(book, filter, filterSheetName(), m_filterLines);
        book.close();
    }

    try {
        out.commit();
    } catch (const FileWriteError &e) {
        throw OutputFileError(e);
    }
    if (m_progress)
        m_progress(count);
    return count;
}

} // namespace consumo
