#pragma once

#include "data/Query.h"
#include "search/SearchFilter.h"
#include "search/SearchResultModel.h"
#include "search/TParametrosPesquisa.h"

#include <QStringList>
#include <QVector>

namespace consumo {

// What the report filter search does, without a window: the grid's layout for
// the caller's statement, the search with its activity condition, the marks
// and the list handed back.
class ReportSearch {
public:
    // Grid positions: the check box, nine display columns, the activity column.
    static constexpr int grdColunSelecionado = 0;
    static constexpr int grdAtivo = 10;
    static constexpr int kPositions = 11;

    struct Layout {
        bool multiple = false;
        bool activityShown = false;
        QStringList columnNames;        // the column list, without SEL and activity
        int columnSelected = -1;
        int operatorSelected = -1;
        QVector<bool> positionShown;    // per grid position
        bool fittedToContent = false;   // more than three columns: own widths
    };

    enum class Marking { SelecionarTodos, DesmarcarTodos, InverterSelecao };

    ReportSearch();

    TParametrosPesquisa parametrosPesquisa;
    void LimpaParametros();

    consumo::Query &query() { return m_query; }
    const consumo::Query &query() const { return m_query; }
    SearchResultModel &model() { return m_model; }
    const QStringList &lines() const { return m_lines; }
    const QVariant &boundValue() const { return m_value; }

    static QStringList operators() { return SearchFilter::operatorsStartingWithIniciado(); }

    // Everything before the dialog shows: detection of the activity column,
    // the base statement opened, the grid's positions and the preselection.
    // Fails on a statement the server rejects or one with too many columns.
    Layout prepare();
    const Layout &layout() const { return m_layout; }

    // Both activity options off while the panel is shown: no search possible.
    bool lacksActivityOption(bool ativos, bool inativos) const;
    // The search; the rows found, counted up to two.
    int search(const QString &column, const QString &operador, const QString &text, SearchCase caseOption,
               bool ativos, bool inativos);

    void mark(Marking marking);
    void markRow(int viewRow);

    // The chosen values as text, appended to list (so that a failure leaves
    // what was filled so far).
    void collect(int currentViewRow, QStringList &list) const;

    void close();

private:
    void montaConsulta();
    void reopen();
    QString activityColumnName() const;

    consumo::Query m_query;
    SearchResultModel m_model;
    Layout m_layout;
    QStringList m_lines;
    QVariant m_value;
    bool m_filtered = false;
};

} // namespace consumo
