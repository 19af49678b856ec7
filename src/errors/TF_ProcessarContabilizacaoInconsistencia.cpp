/*
 * Lists accounting inconsistencies in a grid with a footer under the first column, and prints the
 * same rows as a report. One query feeds both sides: the model serves the grid, the row source
 * serves the report. The constructor wires model, footer and report first, then opens the query,
 * then runs FormCreate() to fetch the company and period texts that the report's before-print
 * handler puts into its labels. The footer label is placed by hand, so resizing the form, resizing
 * a column and scrolling sideways each call placeFooter().
 */
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"

#include "ui_TF_ProcessarContabilizacaoInconsistencia.h"

#include "base/ExceptionBoundary.h"
#include "base/ModuleFormats.h"
#include "data/ServerRoutines.h"
#include "data/Statements.h"
#include "printdialog/ReportPrinter.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QPrinter>
#include <QTableView>
#include <QToolButton>

namespace consumo {

// The model and the row source are both built on m_qInconsistencia, so the query must stay
// declared before them in the class: members are built in declaration order and destroyed in
// reverse.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent),
      m_ui(std::make_unique<Ui::TF_ProcessarContabilizacaoInconsistencia>()),
      m_model(m_qInconsistencia),
      m_pipeline(m_qInconsistencia),
      m_relatorio(Report::fromFile(QStringLiteral(":/errors-layouts/Relatorio.json")))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    // The divider and the print button join the inherited tool bar after B_Sair.
    QFrame *bar = toolBar();
    m_ui->ToolButton1->setParent(bar);
    m_ui->B_Imprime->setParent(bar);
    // QRect::right() is left + width - 1. With B_Sair at x 0 and 60 wide, right() is 59 and the
    // divider lands at 61, one pixel clear; the + 1 on the next line makes the print button touch
    // the divider.
    m_ui->ToolButton1->move(sairButton()->geometry().right() + 2, 0);
    m_ui->B_Imprime->move(m_ui->ToolButton1->geometry().right() + 1, 0);
    // setParent() hides a widget, so both have to be shown again.
    m_ui->ToolButton1->show();
    m_ui->B_Imprime->show();

    setBody(m_ui->cxGrid1, m_ui->cxGrid1Footer);
    QTableView *grid = m_ui->cxGrid1;
    // The model comes before the widths, because the header has no sections to size until it knows
    // the columns.
    grid->setModel(&m_model);
    grid->verticalHeader()->hide();
    const auto &columns = InconsistencyModel::columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).width > 0)
            grid->setColumnWidth(c, columns.at(c).width);
    grid->horizontalHeader()->setStretchLastSection(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFooter(); });
    connect(grid->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { placeFooter(); });
    // Connected before the first reopen() below, so a model reset during that load already updates
    // the total.
    connect(&m_model, &QAbstractItemModel::modelReset, this,
            [this] { m_ui->cxGrid1DBTableView1CODIGO_EMPRESAFooter->setText(m_model.footer()); });

    m_relatorio.setRowSource(&m_pipeline);
    m_relatorio.setBeforePrint([this](Report &r) { RelatorioBeforePrint(r); });

    connectGuarded(m_ui->B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(m_ui->B_Imprime); });

    // Active from creation: a query that cannot open fails the creation.
    loadDataStatement(m_qInconsistencia, QStringLiteral("Q_Inconsistencia"));
    m_model.reopen();
    // FormCreate() goes through the boundary, while reopen() above is called directly so that its
    // exceptions leave the constructor.
    ExceptionBoundary::run([this] { FormCreate(this); });
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

QToolButton *TF_ProcessarContabilizacaoInconsistencia::imprimeButton() const { return m_ui->B_Imprime; }
QTableView *TF_ProcessarContabilizacaoInconsistencia::grid() const { return m_ui->cxGrid1; }
QLabel *TF_ProcessarContabilizacaoInconsistencia::footerLabel() const
{
    return m_ui->cxGrid1DBTableView1CODIGO_EMPRESAFooter;
}

QPrinter &TF_ProcessarContabilizacaoInconsistencia::printer()
{
    // Later calls return the same printer, so settings made on it carry over to the next print.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *sender)
{
    Q_UNUSED(sender);
    m_sEmpresaContabil = NomeEmpresa(EmpresaAtual().toLongLong());
    // Each side reads the server's date on its own.
    const QString de = formatShortDate(DataServidor().date());
    m_sPeriodoContabil = de + QStringLiteral(" a ") + formatShortDate(DataServidor().date());
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *sender)
{
    Q_UNUSED(sender);
    ReportPrinter::print(m_relatorio, printer(), this);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(Report &report)
{
    // Both texts were fetched once in FormCreate(); printing again does not ask for them anew.
    report.setLabelCaption(QStringLiteral("pplbEmpresa"), m_sEmpresaContabil);
    report.setLabelCaption(QStringLiteral("pplbPeriodo"), m_sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::resizeEvent(QResizeEvent *event)
{
    // The frame has placed the grid and its footer; the total follows the column.
    TF_Single_Form5::resizeEvent(event);
    placeFooter();
}

void TF_ProcessarContabilizacaoInconsistencia::placeFooter()
{
    // Under the company column, wherever the grid has scrolled or sized it.
    const QHeaderView *header = m_ui->cxGrid1->horizontalHeader();
    // Turns the first column's left edge into the footer strip's coordinates. With the viewport at
    // x 12, the strip at x 10 and the grid scrolled 30 pixels, this gives 12 - 10 - 30 = -28, so
    // the label slides out to the left with its column.
    const int left = m_ui->cxGrid1->viewport()->mapTo(this, QPoint(0, 0)).x() - m_ui->cxGrid1Footer->x()
                     + header->sectionViewportPosition(0);
    QLabel *label = m_ui->cxGrid1DBTableView1CODIGO_EMPRESAFooter;
    // Only x and width follow the column; a column of 80 pixels gives a label of 76.
    label->setGeometry(left, label->y(), header->sectionSize(0) - 4, label->height());
}

} // namespace consumo
