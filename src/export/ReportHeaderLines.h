#pragma once

#include <QStringList>
#include <functional>

namespace consumo {

class Report;
struct LayoutElement;

// The filter lines a layout's page header prints, as text: every line of the
// header that starts with a "Caption:" label, followed by its values, the
// captions written into the report's labels at run time and the data fields'
// texts ("Período: 01/03/2026 a 31/03/2026"). Words printed between two
// values stay; anything after the last value on its line (a form number at
// the right margin) does not belong to the line.
class ReportHeaderLines {
public:
    using FieldText = std::function<QString(const LayoutElement &field)>;

    static QStringList of(const Report &report, const FieldText &fieldText);
};

} // namespace consumo
