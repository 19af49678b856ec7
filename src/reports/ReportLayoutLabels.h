#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace consumo {

// The items of one layout that the run and the print handlers fill, by their
// names in the layout file.
struct ReportLayoutLabels {
    QString layout;
    QString valueBasis;      // "Valor Unitário Por:"
    QString family;          // "Família:"
    QString group;           // "Grupo:"
    QString material;        // "Material:"
    QString items;           // "Materiais:"
    QString costObjects;     // "Objetos de Custo:"
    QString warehouse;       // "Almoxarifado:"
    QString user;            // page footer
    QString image;           // the logo
    QString commitment;      // column caption of DESC_EMPENHO; empty in the summary layouts
    QString commitmentBand;  // the type header that writes it

    // Headers of the exported columns whose printed caption does not name
    // them: the two dates of the "Período:" line.
    static const QHash<QString, QString> &exportHeaders();

    // The ten layouts, family side first.
    static const QList<ReportLayoutLabels> &all();
    static const ReportLayoutLabels &of(const QString &layout);   // throws ModuleError
};

} // namespace consumo
