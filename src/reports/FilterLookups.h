#pragma once

#include <QString>
#include <QVariant>

namespace consumo {

// The filter form's code fields against the database: the statements their
// search dialogs list, and the description behind a typed code. Codes enter a
// statement's text only as whole numbers.
class FilterLookups {
public:
    static QString costObjectSearch();
    static QString familySearch();                             // with "<Todos>" as code 0
    static QString groupSearch(double family);                 // the family's groups and "<Todos>"
    static QString materialSearch(double family, double group); // 0: any
    static QString warehouseSearch(double company);            // permitted companies; 0: all of them

    // Descriptions; null when no row matches.
    static QVariant familyName(double family);
    static QVariant groupName(double group, double family);
    static QVariant materialName(double material);
    static QVariant warehouseName(double warehouse, double company);

    // What a code field's description label shows once its code is left:
    // "<Todos>" for 0, else the name found; a family or group not found keeps
    // the label's previous text, a material or warehouse not found shows nothing.
    static QString familyDescription(double family, const QString &previous);
    static QString groupDescription(double group, double family, const QString &previous);
    static QString materialDescription(double material);
    static QString warehouseDescription(double warehouse, double company);

    static QString wholeNumber(double value);
    static QString warehouseCondition(double company);
    static QString all() { return QStringLiteral("<Todos>"); }
};

} // namespace consumo
