#pragma once

#include "search/SingleSearch.h"
#include "search/pgStyle.h"

#include <QDialog>
#include <memory>

class QMenu;
namespace Ui { class TF_PesquisaGlobal5; }

namespace consumo {

// The single-select lookup: lists the rows of any SELECT statement, narrows
// them by a typed search, sorts by a title and returns one column of the row
// the user confirms.
class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // The chosen row's ResultField-th column with its own type, or null when
    // the user cancels or confirms an empty list. A statement the server
    // rejects fails here, before the dialog shows.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField = QString());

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
    void B_LocalizaClick();
    void Word_SearchChange();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int section);
    void QueryAfterOpen();
    void arrange();

    std::unique_ptr<Ui::TF_PesquisaGlobal5> m_ui;
    SingleSearch m_search;
    QMenu *m_popupMenu1;
    QMenu *m_popupMenu2;
};

} // namespace consumo
