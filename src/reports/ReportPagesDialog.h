#pragma once

#include "engine/PageDocument.h"

#include <QDialog>

class QScrollArea;

namespace consumo {

class Report;

// A plain page display: the generated pages one under the other in a
// scrollable window. Stands where the report preview window goes, with the
// same way in: made with its owner, Execute shows it modally.
class ReportPagesDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportPagesDialog(QWidget *owner);
    ~ReportPagesDialog() override;

    // Generates the report (raising its print events) and shows its pages
    // until the window is closed.
    void Execute(Report &report);

    const PageDocument &document() const { return m_document; }

private:
    PageDocument m_document;
    QScrollArea *m_scroll;
};

} // namespace consumo
