#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace consumo::test {

// What a spreadsheet program sees in an XLSX file, read from its XML parts
// (unpacked with unzip): sheet names, and on a sheet the frozen pane, the
// autofilter, and each cell's type, value, font weight and number format.
class XlsxProbe {
public:
    struct Cell {
        QString type;          // the "t" attribute: empty or "n" for numbers
        QString value;         // <v> or the inline text
        bool bold = false;
        QString numberFormat;  // format code; "General" when none
    };

    explicit XlsxProbe(const QString &path);

    QStringList sheetNames() const { return m_sheetNames; }
    // Of sheet n (1-based).
    QString frozenPane(int sheet) const;    // "ySplit=1 topLeftCell=A2 state=frozen", empty when none
    QString autoFilter(int sheet) const;    // the range, empty when none
    Cell cell(int sheet, const QString &ref) const;

private:
    QByteArray part(const QString &name) const;
    void readStyles();

    QString m_path;
    QStringList m_sheetNames;
    QList<bool> m_xfBold;
    QList<QString> m_xfFormat;
};

} // namespace consumo::test
