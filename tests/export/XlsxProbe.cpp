/*
 * Answers questions about an XLSX file by unzipping single parts and streaming through their XML.
 * The constructor reads the sheet names and then the styles, which stay in two lists indexed by
 * the position of an xf in cellXfs. The sheet queries unzip and scan their sheet anew on each
 * call, and cell() finds its font weight and number format through those lists.
 */
#include "XlsxProbe.h"

#include "ExportFixture.h"

#include <QXmlStreamReader>

namespace consumo::test {

namespace {

// Number formats a workbook names by number only.
QString builtinFormat(int id)
{
    static const QHash<int, QString> formats{{0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"},
                                             {14, "m/d/yyyy"}, {22, "m/d/yyyy h:mm"}};
    // An unlisted number comes back as "builtin 9", for example, so a failed comparison names it.
    return formats.value(id, QStringLiteral("builtin %1").arg(id));
}

} // namespace

XlsxProbe::XlsxProbe(const QString &path)
    : m_path(path)
{
    QXmlStreamReader workbook(part("xl/workbook.xml"));
    while (!workbook.atEnd()) {
        if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == u"sheet")
            m_sheetNames << workbook.attributes().value("name").toString();
    }
    readStyles();
}

QByteArray XlsxProbe::part(const QString &name) const
{
    return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), m_path, name});
}

// Resolves each xf as it is met, so it relies on the formats and fonts standing before cellXfs in
// the part, as the XLSX schema orders them.
void XlsxProbe::readStyles()
{
    QHash<int, QString> custom;
    QList<bool> fontBold;
    QXmlStreamReader xml(part("xl/styles.xml"));
    // Only font and xf elements inside these two sections count. Others, such as the xf entries of
    // cellStyleXfs, would shift the indexes that cells refer to.
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && (xml.name() == u"fonts" || xml.name() == u"cellXfs"))
            section.clear();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == u"numFmt") {
            custom.insert(a.value("numFmtId").toInt(), a.value("formatCode").toString());
        } else if (name == u"fonts" || name == u"cellXfs") {
            section = name.toString();
        } else if (section == u"fonts" && name == u"font") {
            fontBold << false;
        } else if (section == u"fonts" && name == u"b") {
            // A font starts as not bold, and a b element inside it changes the entry just added.
            fontBold.last() = true;
        } else if (section == u"cellXfs" && name == u"xf") {
            const int format = a.value("numFmtId").toInt();
            m_xfBold << fontBold.value(a.value("fontId").toInt());
            // A format code declared in the file wins over the built-in one with the same number.
            m_xfFormat << custom.value(format, builtinFormat(format));
        }
    }
}

QString XlsxProbe::frozenPane(int sheet) const
{
    QXmlStreamReader xml(part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"pane") {
            const QXmlStreamAttributes a = xml.attributes();
            return QStringLiteral("ySplit=%1 topLeftCell=%2 state=%3")
                .arg(a.value("ySplit"), a.value("topLeftCell"), a.value("state"));
        }
    }
    return {};
}

QString XlsxProbe::autoFilter(int sheet) const
{
    QXmlStreamReader xml(part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"autoFilter")
            return xml.attributes().value("ref").toString();
    }
    return {};
}

XlsxProbe::Cell XlsxProbe::cell(int sheet, const QString &ref) const
{
    QXmlStreamReader xml(part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    Cell cell;
    bool inside = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            inside = xml.attributes().value("r") == ref;
            if (inside) {
                // A cell without an "s" attribute gives 0, the first xf.
                const int style = xml.attributes().value("s").toInt();
                cell.type = xml.attributes().value("t").toString();
                cell.bold = m_xfBold.value(style);
                cell.numberFormat = m_xfFormat.value(style, QStringLiteral("General"));
            }
        } else if (inside && xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t")) {
            // Appending joins text split over several runs. The content is taken as stored, so a
            // cell of type "s" yields its shared-string index.
            cell.value += xml.readElementText();
        } else if (inside && xml.isEndElement() && xml.name() == u"c") {
            break;
        }
    }
    // A reference not on the sheet returns an empty Cell whose numberFormat is empty too, while a
    // cell that is found has at least "General".
    return cell;
}

} // namespace consumo::test
