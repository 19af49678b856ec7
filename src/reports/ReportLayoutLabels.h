#pragma once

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

    // The ten layouts, family side first.
    static const QList<ReportLayoutLabels> &all();
    static const ReportLayoutLabels &of(const QString &layout);   // throws ModuleError
};

} // namespace consumo
