/*
 * Shows the filter form of the consumption report and starts its runs. The controls hold the
 * filter: filter() reads them into a value, setFilter() writes one back, and the ReportRun made by
 * the constructor calls filter() again whenever it needs the current state. Search buttons and F3
 * fill a code field and then call its exit handler, which refreshes the description beside it.
 * B_VisualizaClick serves both printing and preview, refuses unreadable codes first, and turns a
 * stop of the run into a message and a silent abort. The company has to be current before a
 * warehouse is looked up, because the lookup takes both.
 */
#include "reports/TF_RConsumoObjetoCusto.h"

#include "base/MessageBoxes.h"

#include "ui_TF_RConsumoObjetoCusto.h"

#include "controls/TNumEdit.h"
#include "data/ServerText.h"
#include "base/ExceptionBoundary.h"
#include "base/ModuleError.h"
#include "base/ModuleLook.h"
#include "base/SilentAbort.h"
#include "forms/DateFieldKeys.h"
#include "reports/FilterLookups.h"
#include "reports/ReportOutput.h"
#include "reports/ReportStop.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"
#include "search/WaitCursor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QShowEvent>
#include <QStyle>
#include <QTextCursor>
#include <QScopeGuard>
#include <QTimer>

#include <optional>

namespace consumo {

namespace {

// Hands the events of the form's own controls to the form's handlers.
class ControlEvents : public QObject {
public:
    using Handler = std::function<bool(QObject *, QEvent *)>;
    // Parented to the form, yet the form's destructor deletes it earlier, because the handler uses
    // members of the form.
    ControlEvents(QObject *parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    // The handler runs inside the exception boundary because this is called from Qt's event
    // dispatch. If it throws, consumed is still false and the event goes on to the control.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        bool consumed = false;
        ExceptionBoundary::run([&] { consumed = m_handler(watched, event); });
        return consumed;
    }

private:
    Handler m_handler;
};

// A code the warehouse search returns as text, in the workstation's number format.
qint64 codeFromText(const QString &text)
{
    // The workstation's format is tried first and the plain C format second. With Brazilian
    // settings "1.234" is read as 1234 at the first try. Blank text fails both and throws.
    bool ok = false;
    qint64 value = QLocale().toLongLong(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (!ok)
        throw ModuleError(QStringLiteral("\"%1\" não é um código válido.").arg(text));
    return value;
}

// A code field's number; a box that holds no whole number (it refuses to be
// left so) counts as all.
qint64 wholeOf(const TNumEdit *edit) { return edit->wholeValue().value_or(0); }

// A font wider than the design's must not cut texts: captions, which end where
// their fields begin, grow to the left; check boxes grow to the right as far
// as their neighbour on the same line or the edge of their box, and then
// move left into the space their left neighbour leaves.
void fitTexts(std::initializer_list<QLabel *> captions, std::initializer_list<QCheckBox *> boxes)
{
    // The right edge stays where it is and the left edge stops at the parent's border. A caption
    // at x 10, 50 wide and needing 65, lacks 15 but can move by 10 only, so it ends at x 0 and 60
    // wide.
    for (QLabel *caption : captions) {
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int missing = caption->sizeHint().width() - caption->width();
        if (missing > 0)
            caption->setGeometry(caption->geometry().adjusted(-qMin(missing, caption->x()), 0, 0, 0));
    }
    for (QCheckBox *box : boxes) {
        // limit is the furthest right the box may reach and start the furthest left. Both begin 2
        // pixels inside the parent and are narrowed by neighbours on the same line.
        int limit = box->parentWidget()->width() - 2;
        int start = 2;
        for (QWidget *other : box->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Another widget counts as on the same line when the tops lie less than this box's
            // height apart.
            if (other == box || qAbs(other->y() - box->y()) >= box->height())
                continue;
            // A left neighbour is taken at the larger of its width and its size hint, as its text
            // may need more room than its present width.
            if (other->x() > box->x())
                limit = qMin(limit, other->x() - 2);
            else
                start = qMax(start, other->x() + qMax(other->width(), other->sizeHint().width()) + 2);
        }
        const int needed = box->sizeHint().width();
        // Example: a box at x 100, 80 wide and needing 120, with limit 198 and start 62. 198 - 120
        // gives 78, which is not left of 62, so the box moves to 78 and becomes 120 wide. The
        // inner qMin keeps it from ever moving right.
        const int x = qMax(qMin(box->x(), limit - needed), qMin(start, box->x()));
        box->setGeometry(x, box->y(), qBound(box->width(), needed, limit - x), box->height());
    }
}

} // namespace

// The base form gets the same handler for both of its callbacks; B_VisualizaClick tells printing
// from preview by the sender it is passed.
TF_RConsumoObjetoCusto::TF_RConsumoObjetoCusto(SearchDialogs dialogs, QWidget *parent)
    : TF_Print_Form(parent, [this](QObject *s) { B_VisualizaClick(s); }, [this](QObject *s) { B_VisualizaClick(s); }),
      m_ui(std::make_unique<Ui::TF_RConsumoObjetoCusto>()), m_dialogs(dialogs)
{
    m_ui->setupUi(this);
    // Set after setupUi, so that this name is the one that stays.
    setObjectName(QStringLiteral("F_RConsumoObjetoCusto"));
    ModuleLook::frameGroups(this);
    // Works on the geometry and texts that setupUi has set, so it cannot come earlier.
    fitTexts({m_ui->Label12, m_ui->Label1, m_ui->Label7, m_ui->Label9, m_ui->Label3, m_ui->Label5, m_ui->Label2},
             {m_ui->cbFamilia, m_ui->cbMaterial, m_ui->CbDetalhe, m_ui->ckEstoque, m_ui->ckMateriais, m_ui->ckServico});
    const QIcon glyph = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (QToolButton *b : {m_ui->b_pesquisaFamilia, m_ui->b_pesquisaGrupo, m_ui->b_pesquisaMaterial,
                           m_ui->SpeedButton1, m_ui->b_ObjetoCusto})
        b->setIcon(glyph);
    DateFieldKeys::install(m_ui->cxDateEdit1);
    DateFieldKeys::install(m_ui->cxDateEdit2);
    // The run keeps callbacks, not values: the unified-accounts flag is read from the database in
    // FormShow, after this point, and is still seen when a layout prints. The company list is
    // handed over by address and belongs to this form.
    m_run = std::make_unique<ReportRun>(ReportRun::Sources{[this] { return filter(); },
                                                           [this] { return plano_conta_unificado; }, &m_companies});
    connectHandlers();
    // The base form's creation handler ran in its constructor, first.
    ExceptionBoundary::run([this] { FormCreate(this); });
}

TF_RConsumoObjetoCusto::~TF_RConsumoObjetoCusto()
{
    // The controls outlive this part of the form (the base deletes them): no
    // focus change while they go may reach handlers whose members are gone.
    delete m_events;
    // Deleting the filter object above has already taken it off the fields. The signal connections
    // would otherwise last until the QObject part of this form is destroyed, after its own
    // members.
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// Joins the controls to the handlers. Signals carry no sender here, so each lambda passes the
// control or action itself; B_VisualizaClick depends on that.
void TF_RConsumoObjetoCusto::connectHandlers()
{
    Ui::TF_RConsumoObjetoCusto &ui = *m_ui;
    connectGuarded(visualizaAction(), &QAction::triggered, this, [this] { B_VisualizaClick(visualizaAction()); });
    connectGuarded(imprimeAction(), &QAction::triggered, this, [this] { B_VisualizaClick(imprimeAction()); });
    connectGuarded(sairAction(), &QAction::triggered, this, [this] { B_SairClick(sairAction()); });

    // The current company follows the box even while it is being filled; the reset of the
    // warehouse is held back until the filling is over.
    connectGuarded(ui.lcb_Empresa, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_companies.setCurrentRow(index);
        if (!m_fillingCompanies)
            ds_EmpresaDataChange(m_ui->lcb_Empresa);
    });
    // A change of choice toggles two buttons, one off and one on. Reacting to the one going on
    // gives a single call.
    for (QRadioButton *item : {ui.group_opcao_item0, ui.group_opcao_item1})
        connectGuarded(item, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                group_opcaoClick(m_ui->group_opcao);
        });
    connectGuarded(ui.CbDetalhe, &QCheckBox::toggled, this, [this] { CbDetalheClick(m_ui->CbDetalhe); });

    connectGuarded(ui.b_ObjetoCusto, &QToolButton::clicked, this, [this] { b_ObjetoCustoClick(m_ui->b_ObjetoCusto); });
    connectGuarded(ui.b_pesquisaFamilia, &QToolButton::clicked, this,
                   [this] { b_pesquisaFamiliaClick(m_ui->b_pesquisaFamilia); });
    connectGuarded(ui.b_pesquisaGrupo, &QToolButton::clicked, this, [this] { b_pesquisaGrupoClick(m_ui->b_pesquisaGrupo); });
    connectGuarded(ui.b_pesquisaMaterial, &QToolButton::clicked, this,
                   [this] { b_pesquisaMaterialClick(m_ui->b_pesquisaMaterial); });
    connectGuarded(ui.SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(m_ui->SpeedButton1); });

    connectGuarded(ui.NumEdit1, &TNumEdit::exited, this, [this] { NumEdit1Exit(m_ui->NumEdit1); });
    connectGuarded(ui.NumEdit2, &TNumEdit::exited, this, [this] { NumEdit2Exit(m_ui->NumEdit2); });
    connectGuarded(ui.NumEdit3, &TNumEdit::exited, this, [this] { NumEdit3Exit(m_ui->NumEdit3); });
    connectGuarded(ui.NumEdit4, &TNumEdit::exited, this, [this] { NumEdit4Exit(m_ui->NumEdit4); });

    // One table serves twice: its fields get the event filter below, and NumEditKeyDown finds in
    // it the button to press.
    m_searchKeys = {{ui.NumEdit1, Qt::Key_F3, ui.b_pesquisaMaterial},
                    {ui.NumEdit2, Qt::Key_F3, ui.SpeedButton1},
                    {ui.NumEdit3, Qt::Key_F3, ui.b_pesquisaFamilia},
                    {ui.NumEdit4, Qt::Key_F3, ui.b_pesquisaGrupo}};
    m_events = new ControlEvents(this, [this](QObject *watched, QEvent *event) {
        if (event->type() == QEvent::KeyPress && watched == m_ui->Memo1) {
            // Enter moves on from the list; Ctrl+Enter starts its next line.
            const auto *key = static_cast<QKeyEvent *>(event);
            // Returning true keeps the box from handling the key itself, so Ctrl+Enter makes
            // exactly one new line. Other keys go on to the box.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & Qt::ControlModifier)) {
                QTextCursor cursor = m_ui->Memo1->textCursor();
                cursor.insertBlock();
                m_ui->Memo1->setTextCursor(cursor);
                return true;
            }
            return false;
        }
        // The list's own keys have returned above, so what arrives here comes from one of the code
        // fields in m_searchKeys.
        if (event->type() == QEvent::KeyPress)
            return NumEditKeyDown(watched, static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusOut && watched == m_ui->Memo1) {
            // Only a move to another control of the form is an exit; the
            // window losing the focus (a message box, a pop-up) is not.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Memo1Exit(m_ui->Memo1);
        }
        return false;
    });
    for (const SearchKey &entry : m_searchKeys)
        entry.field->installEventFilter(m_events);
    ui.Memo1->installEventFilter(m_events);
}

// A dialog that was not supplied is reported when a search asks for it, so the form can be opened
// and run without one.
TF_PesquisaGlobal5 &TF_RConsumoObjetoCusto::single() const
{
    if (!m_dialogs.single)
        throw ModuleError(QStringLiteral("O diálogo de pesquisa não está disponível."));
    return *m_dialogs.single;
}

TF_PesquisaGlobal5Report &TF_RConsumoObjetoCusto::multi() const
{
    if (!m_dialogs.report)
        throw ModuleError(QStringLiteral("O diálogo de pesquisa não está disponível."));
    return *m_dialogs.report;
}

// --- the filter as a value -------------------------------------------------------

QDate TF_RConsumoObjetoCusto::dateOf(const QDateEdit *edit)
{
    // Text that is not a whole valid date reads as no date at all; the field
    // itself would take "31/02" as the month's last day.
    const QDate shown = QDate::fromString(edit->text(), edit->displayFormat());
    // A failed parse gives an invalid date, which differs from the field's own, so the result is
    // invalid too. ReportRun::check() then stops the run with its message about the period.
    return edit->hasAcceptableInput() && shown == edit->date() ? edit->date() : QDate();
}

// Carries the number, the text as typed and the description shown. The number is 0, meaning all,
// for a text the box refuses, which is why refuseUnreadableCodes() comes before a run.
CodeFilter TF_RConsumoObjetoCusto::codeOf(const TNumEdit *edit, const QLabel *label)
{
    return CodeFilter{wholeOf(edit), edit->text(), label->text()};
}

// Called several times in one run, also while a layout prints, so it must stay a plain reading of
// the controls that changes nothing.
ReportFilter TF_RConsumoObjetoCusto::filter() const
{
    const Ui::TF_RConsumoObjetoCusto &ui = *m_ui;
    ReportFilter f;
    f.company = m_companies.currentKey();
    f.firstDay = dateOf(ui.cxDateEdit1);
    f.lastDay = dateOf(ui.cxDateEdit2);
    f.family = codeOf(ui.NumEdit3, ui.Label8);
    f.group = codeOf(ui.NumEdit4, ui.Label10);
    f.material = codeOf(ui.NumEdit1, ui.Label4);
    f.warehouse = codeOf(ui.NumEdit2, ui.Label6);
    f.costObjects = ui.Memo1->toPlainText();
    f.includeChildren = ui.ckObjetosFilhos->isChecked();
    f.summary = ui.group_opcao_item1->isChecked() ? ReportFilter::Summary::CostObject : ReportFilter::Summary::Family;
    // checkState() is compared because isChecked() is also true for a partly checked box. With
    // details on, CbDetalheClick leaves both boxes partly checked, and both flags read false.
    f.showSecondLevel = ui.cbFamilia->checkState() == Qt::Checked;
    f.showMaterials = ui.cbMaterial->checkState() == Qt::Checked;
    f.details = ui.CbDetalhe->isChecked();
    f.stock = ui.ckEstoque->isChecked();
    f.directMaterials = ui.ckMateriais->isChecked();
    f.directServices = ui.ckServico->isChecked();
    f.valueBasis = ui.rgp_Valor_item1->isChecked() ? 1 : 0;
    return f;
}

// Writes a filter back into the controls. The order counts, because changing the company or the
// detail box runs handlers that overwrite other fields.
void TF_RConsumoObjetoCusto::setFilter(const ReportFilter &f)
{
    Ui::TF_RConsumoObjetoCusto &ui = *m_ui;
    // The company first: choosing one puts the warehouse back to all.
    if (m_companies.isOpen()) {
        // A company that is not in the list gives a negative row, and the present one is kept.
        const int row = m_companies.rowOfKey(f.company);
        if (row >= 0)
            ui.lcb_Empresa->setCurrentIndex(row);
    }
    ui.cxDateEdit1->setDate(f.firstDay);
    ui.cxDateEdit2->setDate(f.lastDay);
    // The two arrays run in step: family, group, material, warehouse. A change in one needs the
    // same change in the other.
    const std::pair<TNumEdit *, QLabel *> fields[] = {
        {ui.NumEdit3, ui.Label8}, {ui.NumEdit4, ui.Label10}, {ui.NumEdit1, ui.Label4}, {ui.NumEdit2, ui.Label6}};
    const CodeFilter *codes[] = {&f.family, &f.group, &f.material, &f.warehouse};
    for (int i = 0; i < 4; ++i) {
        fields[i].first->setWholeValue(codes[i]->value);
        // The description is taken from the filter as it stands, with no lookup here.
        fields[i].second->setText(codes[i]->description);
    }
    ui.Memo1->setPlainText(f.costObjects);
    // Repeats what Memo1Exit does, since setting the text from here is no exit from the list. An
    // empty list means all cost objects, with children included and the label shown.
    const bool listed = !f.costObjects.isEmpty();
    ui.ckObjetosFilhos->setEnabled(listed);
    ui.ckObjetosFilhos->setChecked(listed ? f.includeChildren : true);
    ui.Label11->setVisible(!listed);
    (f.summary == ReportFilter::Summary::CostObject ? ui.group_opcao_item1 : ui.group_opcao_item0)->setChecked(true);
    // A change here runs CbDetalheClick, which sets the two boxes below, so their own values have
    // to be written afterwards.
    ui.CbDetalhe->setChecked(f.details);
    // With details on, both boxes must keep the partly checked state, so the filter's flags for
    // them are not applied.
    if (!f.details) {
        ui.cbFamilia->setChecked(f.showSecondLevel);
        ui.cbMaterial->setChecked(f.showMaterials);
    }
    ui.ckEstoque->setChecked(f.stock);
    ui.ckMateriais->setChecked(f.directMaterials);
    ui.ckServico->setChecked(f.directServices);
    (f.valueBasis == 1 ? ui.rgp_Valor_item1 : ui.rgp_Valor_item0)->setChecked(true);
}

// --- creation and show -----------------------------------------------------------

void TF_RConsumoObjetoCusto::FormCreate(QObject *sender)
{
    Q_UNUSED(sender);
    // The run saved the summary statement texts when it was made, with the form.
    m_ui->ckObjetosFilhos->setEnabled(false);
}

void TF_RConsumoObjetoCusto::showEvent(QShowEvent *event)
{
    TF_Print_Form::showEvent(event);   // the base form's show handler first
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Running FormShow then would throw away the dates the user typed.
    if (!event->spontaneous())
        ExceptionBoundary::run([this] { FormShow(this); });
}

// Puts both dates back to today, so a filter set before the window is shown loses its period. The
// company list is opened before the box is filled from it.
void TF_RConsumoObjetoCusto::FormShow(QObject *sender)
{
    Q_UNUSED(sender);
    const QDate today = QDate::currentDate();
    m_ui->cxDateEdit1->setDate(today);
    m_ui->cxDateEdit2->setDate(today);
    setDetailBoxCaption();
    m_companies.open();
    fillCompanyBox();
    plano_conta_unificado = ReportRun::readPlanoContaUnificado();
}

void TF_RConsumoObjetoCusto::fillCompanyBox()
{
    QComboBox *box = m_ui->lcb_Empresa;
    // Clearing the box and adding its first row both change its current index; the flag keeps
    // these changes from resetting the warehouse.
    m_fillingCompanies = true;
    box->clear();
    for (int row = 0; row < m_companies.count(); ++row)
        box->addItem(m_companies.name(row), m_companies.key(row));
    m_fillingCompanies = false;
    m_companies.locate(0);
    // The box has usually put itself on the first row while filling, and setting the same index
    // again sends no signal. That is why the handler is called directly afterwards.
    box->setCurrentIndex(m_companies.currentRow());
    // The list opened on its first row: that is a change of the current company.
    ds_EmpresaDataChange(box);
}

// The box offers the level that is not the main grouping: cost object when the summary is by
// family, family when it is by cost object.
void TF_RConsumoObjetoCusto::setDetailBoxCaption()
{
    // Both captions keep the box's access key, Alt+X.
    m_ui->cbFamilia->setText(m_ui->group_opcao_item0->isChecked() ? QStringLiteral("E&xibir Objeto de Custo")
                                                                  : QStringLiteral("E&xibir Familia"));
}

// --- option boxes ----------------------------------------------------------------

void TF_RConsumoObjetoCusto::ds_EmpresaDataChange(QObject *sender)
{
    Q_UNUSED(sender);
    // The warehouse is looked up together with the company, so a code chosen for the former
    // company must not stay. It goes back to 0, which stands for all, and the exit handler is
    // called by hand to refresh the label.
    m_ui->NumEdit2->setWholeValue(0);
    NumEdit2Exit(m_ui->NumEdit2);
}

void TF_RConsumoObjetoCusto::group_opcaoClick(QObject *sender)
{
    Q_UNUSED(sender);
    setDetailBoxCaption();
}

// With details on, the two level boxes are greyed out and partly checked, which filter() reads as
// off. With details off again both come back checked, whatever they were before.
void TF_RConsumoObjetoCusto::CbDetalheClick(QObject *sender)
{
    Q_UNUSED(sender);
    const bool details = m_ui->CbDetalhe->isChecked();
    for (QCheckBox *box : {m_ui->cbFamilia, m_ui->cbMaterial}) {
        box->setTristate(details);
        box->setCheckState(details ? Qt::PartiallyChecked : Qt::Checked);
        box->setEnabled(!details);
    }
}

// An empty list means all cost objects: the label shows, and the children box is checked and
// locked. Emptiness is tested on the raw text, so a list holding just a space counts as filled.
void TF_RConsumoObjetoCusto::Memo1Exit(QObject *sender)
{
    Q_UNUSED(sender);
    const bool listed = !m_ui->Memo1->toPlainText().isEmpty();
    m_ui->ckObjetosFilhos->setEnabled(listed);
    if (!listed)
        m_ui->ckObjetosFilhos->setChecked(true);
    m_ui->Label11->setVisible(!listed);
}

// --- searches --------------------------------------------------------------------

void TF_RConsumoObjetoCusto::b_ObjetoCustoClick(QObject *sender)
{
    Q_UNUSED(sender);
    // The focus goes into the list first, so that leaving it later runs Memo1Exit and updates the
    // children box and the label.
    m_ui->Memo1->setFocus();
    const QVariant chosen = single().Open(FilterLookups::costObjectSearch(), 1, 2, 2, pgWordSearch, QString());
    if (chosen.isNull())
        return;
    // A new last line; its exit handler runs when the focus leaves the list.
    QTextCursor cursor(m_ui->Memo1->document());
    // The code is added at the end of the document, wherever the visible cursor stands.
    cursor.movePosition(QTextCursor::End);
    const QString text = m_ui->Memo1->toPlainText();
    // Keeps one code to a line with no blank line between: "10" followed by 20 becomes two lines,
    // and a text already ending in a line break gets no second one.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        cursor.insertBlock();
    cursor.insertText(serverText(chosen));
}

// A null answer means nothing was chosen and leaves the field as it was. Otherwise the focus ends
// in the field, so the exit handler is called by hand to show the description now.
void TF_RConsumoObjetoCusto::b_pesquisaFamiliaClick(QObject *sender)
{
    const QVariant chosen = single().Open(FilterLookups::familySearch(), 1, 2, 1, pgWordSearch, QString());
    if (chosen.isNull())
        return;
    m_ui->NumEdit3->setFocus();
    m_ui->NumEdit3->setWholeValue(chosen.toLongLong());
    NumEdit3Exit(sender);
}

// The search is given the family now in its field, or 0 when that field holds no whole number.
void TF_RConsumoObjetoCusto::b_pesquisaGrupoClick(QObject *sender)
{
    const QVariant chosen =
        single().Open(FilterLookups::groupSearch(wholeOf(m_ui->NumEdit3)), 1, 2, 1, pgWordSearch, QString());
    if (chosen.isNull())
        return;
    m_ui->NumEdit4->setWholeValue(chosen.toLongLong());
    m_ui->NumEdit4->setFocus();
    NumEdit4Exit(sender);
}

void TF_RConsumoObjetoCusto::b_pesquisaMaterialClick(QObject *sender)
{
    m_ui->NumEdit1->setFocus();
    // Built when the button is pressed, from the family and group as they then stand.
    const QString sql = FilterLookups::materialSearch(wholeOf(m_ui->NumEdit3), wholeOf(m_ui->NumEdit4));
    const QVariant chosen = single().Open(sql, 1, 2, 3, pgWordSearch, QString());
    if (chosen.isNull())
        return;
    m_ui->NumEdit1->setWholeValue(chosen.toLongLong());
    NumEdit1Exit(sender);
}

// The statement is set for the current company before the dialog opens. The dialog returns a list
// of texts, of which the first is taken as the code.
void TF_RConsumoObjetoCusto::SpeedButton1Click(QObject *sender)
{
    m_ui->NumEdit2->setFocus();
    TF_PesquisaGlobal5Report &dialog = multi();
    dialog.parametrosPesquisa.Sql = FilterLookups::warehouseSearch(m_companies.currentKey());
    const std::optional<QStringList> chosen = dialog.Open();
    if (!chosen || chosen->isEmpty())
        return;
    m_ui->NumEdit2->setWholeValue(codeFromText(chosen->first()));
    NumEdit2Exit(sender);
}

// --- code fields -----------------------------------------------------------------

void TF_RConsumoObjetoCusto::NumEdit3Exit(QObject *sender)
{
    Q_UNUSED(sender);
    m_ui->Label8->setText(FilterLookups::familyDescription(wholeOf(m_ui->NumEdit3), m_ui->Label8->text()));
}

// The family goes into the lookup along with the group's code, so the description found can depend
// on both fields.
void TF_RConsumoObjetoCusto::NumEdit4Exit(QObject *sender)
{
    Q_UNUSED(sender);
    m_ui->Label10->setText(FilterLookups::groupDescription(wholeOf(m_ui->NumEdit4), wholeOf(m_ui->NumEdit3),
                                                           m_ui->Label10->text()));
}

void TF_RConsumoObjetoCusto::NumEdit1Exit(QObject *sender)
{
    Q_UNUSED(sender);
    m_ui->Label4->setText(FilterLookups::materialDescription(wholeOf(m_ui->NumEdit1)));
}

// Uses the current company's key, so the company list must already be on its new row; the index
// handler moves it before it resets the warehouse.
void TF_RConsumoObjetoCusto::NumEdit2Exit(QObject *sender)
{
    Q_UNUSED(sender);
    m_ui->Label6->setText(FilterLookups::warehouseDescription(wholeOf(m_ui->NumEdit2), m_companies.currentKey()));
}

// Both the field and the key have to match. Modifiers are not looked at, so Shift+F3 searches as
// well. Going through the button's click() means a disabled button does nothing, though the key is
// still taken.
bool TF_RConsumoObjetoCusto::NumEditKeyDown(QObject *sender, const QKeyEvent *key)
{
    for (const SearchKey &entry : m_searchKeys) {
        if (entry.field == sender && entry.key == key->key()) {
            entry.button->click();
            return true;   // taken: the field never sees it
        }
    }
    return false;
}

// --- the run ---------------------------------------------------------------------

void TF_RConsumoObjetoCusto::B_VisualizaClick(QObject *sender)
{
    TF_Print_Form::B_VisualizaClick(sender);
    // Has to come before the run, because filter() would turn a refused text into 0 and report on
    // all codes.
    refuseUnreadableCodes();
    // Print can come from the button or the menu action; another sender gives the preview.
    const bool printing = sender == imprimeButton() || sender == imprimeAction();
    // The wait pointer from the click until the window that follows (the
    // preview with its first page, the print dialog) is up, or the run stops.
    const auto wait = std::make_shared<std::optional<WaitCursor>>(std::in_place);
    // A zero timer fires once events are processed again, which lets the opening window come up
    // before the pointer changes back.
    const auto endWaitOnceShown = [this, wait] { QTimer::singleShot(0, this, [wait] { wait->reset(); }); };
    // Covers the ways out on which no output was reached, such as a stop by the filter or a
    // database error.
    const auto endWait = qScopeGuard([wait] { wait->reset(); });
    // In both outputs the timer is queued before the call, since a modal window would not return
    // until it is closed. execute() closes the statements as soon as the output returns, so the
    // output must be done with the report by then.
    const ReportRun::Outputs outputs{[this, endWaitOnceShown](Report &r) {
                                         endWaitOnceShown();
                                         ReportOutput::printWithDialog(r, this);
                                     },
                                     [this, endWaitOnceShown](Report &r) {
                                         endWaitOnceShown();
                                         ReportOutput::preview(r, this);
                                     }};
    try {
        // Only a stop by the filter is answered here. Once its message has been shown, SilentAbort
        // ends the action without a second one; other errors pass through.
        m_run->execute(printing ? ReportRun::Destination::Printer : ReportRun::Destination::Screen, outputs);
    } catch (const ReportStop &stop) {
        showStop(stop);
        throw SilentAbort();
    }
}

// A run started from the menu or a key leaves the focus where it is, so a code
// box may still hold a text it refuses (a fraction, a number past its width):
// said as the box says it, never read as another code or as all.
void TF_RConsumoObjetoCusto::refuseUnreadableCodes()
{
    const Ui::TF_RConsumoObjetoCusto &ui = *m_ui;
    // The first refused box ends the check, in the order family, group, material, warehouse, so
    // one message appears at a time. Disabled boxes are passed over.
    for (TNumEdit *box : {ui.NumEdit3, ui.NumEdit4, ui.NumEdit1, ui.NumEdit2}) {
        const QString why = box->refusal();
        if (why.isEmpty() || !box->isEnabled())
            continue;
        MessageBoxes::show(QMessageBox::Information, this, windowTitle(), why);
        // The message comes first, then the box gets the focus with its whole text selected, so
        // that typing replaces it.
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        throw SilentAbort();
    }
}

// Just a stop marked CostObjects moves the focus; the default None leaves it where it is.
void TF_RConsumoObjetoCusto::showStop(const ReportStop &stop)
{
    MessageBoxes::show(stop.icon() == ReportStop::Icon::Error ? QMessageBox::Critical : QMessageBox::Information,
                       this, windowTitle(), stop.message());
    if (stop.focus() == ReportStop::Focus::CostObjects)
        m_ui->Memo1->setFocus();
}

} // namespace consumo
