#pragma once

#include "search/SearchDialogBase.h"
#include "search/SingleSearch.h"

#include <memory>

namespace Ui { class TF_PesquisaGlobal5; }

namespace consumo {

// The single-select lookup: lists the rows of any SELECT statement, narrows
// them by a typed search, sorts by a title and returns one column of the row
// the user confirms. A search that finds a single row confirms it; row
// identifiers are never shown.
class TF_PesquisaGlobal5 : public SearchDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // The chosen row's ResultField-th column with its own type, or null when
    // the user cancels or confirms an empty list. A statement the server
    // rejects fails here, before the dialog shows.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField = QString());

    SingleSearch &search() { return m_search; }

private:
    void FormShow() override { focusSearch(true); }
    void searchClick() override { B_LocalizaClick(); }
    void B_LocalizaClick();
    void QueryAfterOpen();

    std::unique_ptr<Ui::TF_PesquisaGlobal5> m_ui;
    SingleSearch m_search;
};

} // namespace consumo
