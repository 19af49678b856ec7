#pragma once

#include "search/PatternSearch.h"
#include "search/SearchDialogBase.h"

#include <memory>

namespace Ui { class TF_PesquisaGlobal; }

namespace consumo {

// The first-generation lookup: runs the statement the caller put into query()
// (with a :WordSearch parameter when the search panel is in use), returns one
// column of the confirmed row and keeps all of that row's values. Its keys hold
// in the grid only.
class TF_PesquisaGlobal : public SearchDialogBase {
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

private:
    void FormShow() override;
    void searchClick() override { B_PesquisaClick(); }
    void B_PesquisaClick();
    PatternSearch::Mode mode() const;

    std::unique_ptr<Ui::TF_PesquisaGlobal> m_ui;
    PatternSearch m_search;
};

} // namespace consumo
