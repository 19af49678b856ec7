#pragma once

#include "forms/PreviewExport.h"

#include <QDate>

namespace consumo {

class Report;

// The report shown in the preview written to a file, by the same writers as
// the batch program: the pages as PDF through the engine, the rows as CSV or
// XLSX under the layout's column captions, the XLSX with the page header's
// filter lines. Every file goes through SafeFileWriter. The report is read,
// never changed: the export works on a copy of it, so the preview's pages stay
// as they are.
class ReportFileExport : public PreviewExport {
public:
    explicit ReportFileExport(const Report &report);

    // "Consumo por Objeto de Custo 01-03-2026 a 31-03-2026": the period of
    // the report's rows.
    QString proposedName() const override;
    void write(Format format, const QString &path, const Progress &progress) override;

    static QString reportName();
    // A name for a file: the dates without "/", and any character a file
    // system refuses (or a Windows one) replaced by "-".
    static QString fileNameOf(const QString &name, const QDate &firstDay, const QDate &lastDay);

private:
    const Report &m_report;
};

} // namespace consumo
