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
    static QString groupSearch(qint64 family);                 // the family's groups and "<Todos>"
    static QString materialSearch(qint64 family, qint64 group); // 0: any
    static QString warehouseSearch(qint64 company);            // permitted companies; 0: all of them

    // Descriptions; null when no row matches.
    static QVariant familyName(qint64 family);
    static QVariant groupName(qint64 group, qint64 family);
    static QVariant materialName(qint64 material);
    static QVariant warehouseName(qint64 warehouse, qint64 company);

    // What a code field's description label shows once its code is left:
    // "<Todos>" for 0, else the name found; a family or group not found keeps
    // the label's previous text, a material or warehouse not found shows nothing.
    static QString familyDescription(qint64 family, const QString &previous);
    static QString groupDescription(qint64 group, qint64 family, const QString &previous);
    static QString materialDescription(qint64 material);
    static QString warehouseDescription(qint64 warehouse, qint64 company);

    static QString wholeNumber(qint64 value);
    static QString warehouseCondition(qint64 company);
    static QString all() { return QStringLiteral("<Todos>"); }
};

} // namespace consumo
