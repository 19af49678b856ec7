#pragma once

#include "search/ReportSearch.h"
#include "search/SearchDialogBase.h"

#include <memory>
#include <optional>

namespace Ui { class TF_PesquisaGlobal5Report; }

namespace consumo {

// The lookup of report filters: single or multiple selection over any SELECT
// statement, with an active/inactive filter when the rows carry an activity
// column. Set parametrosPesquisa, call Open; the parameters are back at their
// defaults after every call.
class TF_PesquisaGlobal5Report : public SearchDialogBase {
    Q_OBJECT
    // First, so that parametrosPesquisa can refer into it.
    std::unique_ptr<Ui::TF_PesquisaGlobal5Report> m_ui;
    ReportSearch m_search;

public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa &parametrosPesquisa;

    // The chosen values as text; none when the user cancels. A failure (the
    // statement cannot be opened, a value cannot be read) goes on to the
    // caller, so that it is never taken for Cancel.
    std::optional<QStringList> Open();

    ReportSearch &search() { return m_search; }

    static QString mensagemSituacao() { return QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"); }

private:
    void FormShow() override;
    void searchClick() override { B_LocalizaClick(); }
    void gridDoubleClicked(const QModelIndex &index) override { cxGrid1DBTableView1DblClick(index); }
    void B_LocalizaClick();
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick(const QModelIndex &index);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void applyLayout();
    void FormCloseQuery(int result);
    void done(int result) override;

    bool m_searchOnShow = false;
};

} // namespace consumo
