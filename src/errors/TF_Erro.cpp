/*
 * Shows an error message in a frameless modal dialog and lets the user copy its technical details.
 * Translate() is the entry: it sends accounting failures to the inconsistency path, and for other
 * messages fills the memo and the technical text before it picks the dialog or standard error. The
 * copy action later reads those same two texts, so both must belong to the same error.
 */
#include "errors/TF_Erro.h"

#include "ui_TF_Erro.h"

#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "base/ModuleLook.h"
#include "base/PopupFirst.h"
#include "errors/ErrorTranslation.h"
#include "errors/InconsistencyPath.h"

#include <QClipboard>
#include <QGuiApplication>

namespace consumo {

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TF_Erro>())
{
    ModuleLook::apply(this);
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    // Without a frame the window manager shows no title: the dialog shows its
    // own, beside the icon.
    m_ui->lblTitulo->setText(windowTitle());
    // Enter on either key closes, as the menu's shortcut does.
    m_ui->Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    PopupFirst::install(this);
    connectGuarded(m_ui->SpeedButton1, &QToolButton::clicked, this,
                   [this] { SpeedButton1Click(m_ui->SpeedButton1); });
    connectGuarded(m_ui->Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(m_ui->Fechar1); });
    connectGuarded(m_ui->Copiarinformaestcnicas1, &QAction::triggered, this,
                   [this] { Copiarinformaestcnicas1Click(m_ui->Copiarinformaestcnicas1); });
    // Qt emits this signal only while the memo's context menu policy is CustomContextMenu. The
    // position arrives in the memo's coordinates, and popup() wants screen coordinates.
    connect(m_ui->Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_ui->PopupMenu1->popup(m_ui->Memo1->mapToGlobal(pos)); });
}

// Defaulted here because unique_ptr needs the complete Ui::TF_Erro to delete it, and the header
// only declares that type.
TF_Erro::~TF_Erro() = default;

QPlainTextEdit *TF_Erro::memo() const { return m_ui->Memo1; }
QToolButton *TF_Erro::okButton() const { return m_ui->SpeedButton1; }
QMenu *TF_Erro::popupMenu() const { return m_ui->PopupMenu1; }
QAction *TF_Erro::copiarAction() const { return m_ui->Copiarinformaestcnicas1; }
QAction *TF_Erro::fecharAction() const { return m_ui->Fechar1; }
QLabel *TF_Erro::titleLabel() const { return m_ui->lblTitulo; }

void TF_Erro::Translate(const QString &message)
{
    // Returns before the memo or the technical text is touched, so both keep the previous error's
    // texts.
    if (ErrorTranslation::isAccountingFailure(message)) {
        InconsistencyPath::run();
        return;
    }
    const ErrorTexts texts = ErrorTranslation::translate(message);
    // Stored before exec(), which blocks until the dialog closes: the copy action reads it in the
    // meantime.
    m_sMensagemTecnica = texts.technical;
    m_ui->Memo1->setPlainText(texts.shown);
    if (!DisplayCheck::canShowWindows()) {
        DisplayCheck::writeToStandardError(ErrorTranslation::technicalInformation(texts.shown, texts.technical)
                                               .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return;
    }
    exec();
}

void TF_Erro::SpeedButton1Click(QObject *sender)
{
    Q_UNUSED(sender);
    accept();
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *sender)
{
    Q_UNUSED(sender);
    QGuiApplication::clipboard()->setText(
        ErrorTranslation::technicalInformation(m_ui->Memo1->toPlainText(), m_sMensagemTecnica));
}

} // namespace consumo
