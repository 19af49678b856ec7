#pragma once

#include "search/SearchDialogBase.h"
#include "search/SingleSearch.h"

#include <memory>

namespace Ui { class TF_PesquisaGlobal2; }

namespace consumo {

// The second-generation single-select lookup: as TF_PesquisaGlobal5 without
// the initial sort, the row identifiers and the confirmation of a single row
// found; "Contendo" heads its operator list and Enter in any field of the
// search panel searches.
class TF_PesquisaGlobal2 : public SearchDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    SingleSearch &search() { return m_search; }

private:
    void FormShow() override { focusSearch(false); }
    void searchClick() override { B_PesquisaClick(); }
    void B_PesquisaClick();

    std::unique_ptr<Ui::TF_PesquisaGlobal2> m_ui;
    SingleSearch m_search;
};

} // namespace consumo
