#pragma once

#include "data/Query.h"
#include "engine/Report.h"
#include "errors/InconsistencyModel.h"
#include "forms/TF_Single_Form5.h"
#include "rows/QueryRowSource.h"

#include <memory>

class QLabel;
class QPrinter;
class QTableView;
class QToolButton;

namespace Ui {
class TF_ProcessarContabilizacaoInconsistencia;
}

namespace consumo {

// The accounting inconsistencies the server recorded for this session, in a
// grid and in the printed listing Relatorio. Creating the form opens
// Q_Inconsistencia (a failure there fails the creation) and runs FormCreate.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // The base's creation handler has already run in the base's constructor.
    void FormCreate(QObject *sender);
    void B_ImprimeClick(QObject *sender);
    void RelatorioBeforePrint(Report &report);

    Query &Q_Inconsistencia() { return m_qInconsistencia; }
    InconsistencyModel &model() { return m_model; }
    Report &Relatorio() { return m_relatorio; }
    // The printer B_Imprime prints on, made when first asked for.
    QPrinter &printer();

    const QString &sEmpresaContabil() const { return m_sEmpresaContabil; }
    const QString &sPeriodoContabil() const { return m_sPeriodoContabil; }

    QToolButton *imprimeButton() const;   // B_Imprime
    QTableView *grid() const;             // cxGrid1
    QLabel *footerLabel() const;          // the company column's footer

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFooter();

    std::unique_ptr<Ui::TF_ProcessarContabilizacaoInconsistencia> m_ui;
    Query m_qInconsistencia;
    InconsistencyModel m_model;
    QueryRowSource m_pipeline;   // Q_Relatorio
    Report m_relatorio;
    std::unique_ptr<QPrinter> m_printer;
    QString m_sEmpresaContabil;
    QString m_sPeriodoContabil;
};

} // namespace consumo
