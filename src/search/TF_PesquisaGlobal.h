#pragma once

#include "search/PatternSearch.h"

#include <QDialog>
#include <memory>

class QMenu;
namespace Ui { class TF_PesquisaGlobal; }

namespace consumo {

// The first-generation lookup: runs the statement the caller put into query()
// (with a :WordSearch parameter when the search panel is in use), returns one
// column of the confirmed row and keeps all of that row's values.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    int ResultField = 1;
    bool WordSearch = false;

    consumo::Query &query() { return m_search.query(); }
    PatternSearch &search() { return m_search; }

    // The ResultField-th column of the confirmed row, or null on cancel.
    QVariant Open();
    // A column (1-based) of the row confirmed last.
    QVariant GetResults(int index) const { return m_search.result(index); }

    static QString mensagemErroFiltro() { return QStringLiteral("Erro no filtro!"); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormShow();
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int section);
    void arrange();
    PatternSearch::Mode mode() const;

    std::unique_ptr<Ui::TF_PesquisaGlobal> m_ui;
    PatternSearch m_search;
    QMenu *m_popupMenu1;
    QMenu *m_popupMenu2;
};

} // namespace consumo
