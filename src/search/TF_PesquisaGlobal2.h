#pragma once

#include "search/SingleSearch.h"
#include "search/pgStyle.h"

#include <QDialog>
#include <memory>

class QMenu;
namespace Ui { class TF_PesquisaGlobal2; }

namespace consumo {

// The second-generation single-select lookup: as TF_PesquisaGlobal5 without
// the initial sort, the row identifiers and the confirmation of a single row
// found; "Contendo" heads its operator list.
class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    static SearchComparison Predicado(const QString &operador, const QString &valor);

    SingleSearch &search() { return m_search; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int section);
    void arrange();

    std::unique_ptr<Ui::TF_PesquisaGlobal2> m_ui;
    SingleSearch m_search;
    QMenu *m_popupMenu1;
    QMenu *m_popupMenu2;
};

} // namespace consumo
