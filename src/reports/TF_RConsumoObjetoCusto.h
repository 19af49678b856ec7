#pragma once

#include "forms/TF_Print_Form.h"
#include "reports/CompanyList.h"
#include "reports/ReportFilter.h"
#include "reports/ReportRun.h"

#include <memory>
#include <vector>

class QDateEdit;
class QKeyEvent;
class QLabel;
class QToolButton;

namespace Ui {
class TF_RConsumoObjetoCusto;
}

namespace consumo {

class ReportStop;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
class TNumEdit;

// The window of the report "Consumo por Objeto de Custo": the filter controls,
// their lookups and searches. It only wires them: the run is a ReportRun fed
// with the filter read from the controls at the moment it asks.
//
// "&Visualiza", "&Imprime" and the pop-up menu's "&Visualiza" reach
// B_VisualizaClick, which prints when the sender is B_Imprime and previews
// otherwise. The menu's "&Imprime" (Imprime1) prints too, through the same
// run as the toolbar button, without its guard, as every menu item.
class TF_RConsumoObjetoCusto : public TF_Print_Form {
    Q_OBJECT

public:
    // The two search dialogs are the module's long-lived ones.
    struct SearchDialogs {
        TF_PesquisaGlobal5 *single = nullptr;           // codes and cost objects
        TF_PesquisaGlobal5Report *report = nullptr;     // the warehouse
    };

    explicit TF_RConsumoObjetoCusto(SearchDialogs dialogs, QWidget *parent = nullptr);
    ~TF_RConsumoObjetoCusto() override;

    // The filter as the controls hold it now, and back.
    ReportFilter filter() const;
    void setFilter(const ReportFilter &filter);

    ReportRun &run() { return *m_run; }
    CompanyList &q_Empresa() { return m_companies; }
    bool plano_conta_unificado = false;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void B_VisualizaClick(QObject *sender);
    void ds_EmpresaDataChange(QObject *sender);
    void group_opcaoClick(QObject *sender);
    void CbDetalheClick(QObject *sender);
    void Memo1Exit(QObject *sender);
    void b_ObjetoCustoClick(QObject *sender);
    void b_pesquisaFamiliaClick(QObject *sender);
    void b_pesquisaGrupoClick(QObject *sender);
    void b_pesquisaMaterialClick(QObject *sender);
    void SpeedButton1Click(QObject *sender);
    void NumEdit1Exit(QObject *sender);
    void NumEdit2Exit(QObject *sender);
    void NumEdit3Exit(QObject *sender);
    void NumEdit4Exit(QObject *sender);
    // A key pressed in a code field: true when it ran the field's search.
    bool NumEditKeyDown(QObject *sender, const QKeyEvent *key);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void connectHandlers();
    void fillCompanyBox();
    void setDetailBoxCaption();
    void refuseUnreadableCodes();
    void showStop(const ReportStop &stop);
    TF_PesquisaGlobal5 &single() const;
    TF_PesquisaGlobal5Report &multi() const;
    static QDate dateOf(const QDateEdit *edit);
    static CodeFilter codeOf(const TNumEdit *edit, const QLabel *label);

    std::unique_ptr<Ui::TF_RConsumoObjetoCusto> m_ui;
    SearchDialogs m_dialogs;
    CompanyList m_companies;
    std::unique_ptr<ReportRun> m_run;
    bool m_fillingCompanies = false;
    // Each code field's search key and the button it clicks.
    struct SearchKey {
        TNumEdit *field;
        int key;
        QToolButton *button;
    };
    std::vector<SearchKey> m_searchKeys;
    QObject *m_events = nullptr;   // hands the code fields' and the list's events to the handlers
};

} // namespace consumo
