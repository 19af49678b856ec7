#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace consumo {

// One code filter as the form shows it: the value drives the statements, the
// text and the description go into the captions.
struct CodeFilter {
    qint64 value = 0;                          // 0: all
    QString text = QStringLiteral("0");        // the code box's text as typed
    QString description = QStringLiteral("<Todos>");   // its description label
};

// Everything the report run reads from the filter form, as a plain value, so
// that a run needs no window.
struct ReportFilter {
    enum class Summary { Family, CostObject };   // group_opcao

    qint64 company = 0;              // key of lcb_Empresa; 0 for " <Todas>"
    QDate firstDay;                  // cxDateEdit1; invalid when its text is no valid date
    QDate lastDay;                   // cxDateEdit2
    CodeFilter family;               // NumEdit3, Label8
    CodeFilter group;                // NumEdit4, Label10
    CodeFilter material;             // NumEdit1, Label4
    CodeFilter warehouse;            // NumEdit2, Label6
    QString costObjects;             // Memo1, one code per line
    bool includeChildren = true;     // ckObjetosFilhos
    Summary summary = Summary::Family;
    bool showSecondLevel = true;     // cbFamilia: cost objects under families, or the reverse
    bool showMaterials = true;       // cbMaterial
    bool details = false;            // CbDetalhe
    bool stock = true;               // ckEstoque
    bool directMaterials = false;    // ckMateriais
    bool directServices = false;     // ckServico
    int valueBasis = 0;              // rgp_Valor: 0 average cost, 1 last purchase

    // The form's defaults over the period from firstDay to lastDay.
    static ReportFilter defaults(const QDate &firstDay, const QDate &lastDay)
    {
        ReportFilter f;
        f.firstDay = firstDay;
        f.lastDay = lastDay;
        return f;
    }
};

} // namespace consumo
