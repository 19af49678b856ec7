#pragma once

#include "search/ReportSearch.h"

#include <QDialog>
#include <memory>
#include <optional>

class QMenu;
namespace Ui { class TF_PesquisaGlobal5Report; }

namespace consumo {

// The lookup of report filters: single or multiple selection over any SELECT
// statement, with an active/inactive filter when the rows carry an activity
// column. Set parametrosPesquisa, call Open; the parameters are back at their
// defaults after every call.
class TF_PesquisaGlobal5Report : public QDialog {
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

    static SearchComparison Predicado(const QString &operador, const QString &valor);

    ReportSearch &search() { return m_search; }

    static QString mensagemSituacao() { return QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Word_SearchChange();
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick(const QModelIndex &index);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void applyLayout();
    void arrange();
    void FormCloseQuery(int result);
    void done(int result) override;

    QMenu *m_popupMenu1;
    QMenu *m_popupMenu2;
    bool m_searchOnShow = false;
};

} // namespace consumo
