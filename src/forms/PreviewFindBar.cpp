/*
 * Turns what the user does in the bar into signals and shows what the owner reports back. Enter
 * and the two arrow buttons end in findRequested(), and an edit or an option change ends in
 * searchChanged(), each carrying the text and options of that moment. The bar keeps no search
 * state, so the owner calls the show functions as the search moves on.
 */
#include "forms/PreviewFindBar.h"

#include "ui_PreviewFindBar.h"

#include <QKeyEvent>

namespace consumo {

PreviewFindBar::PreviewFindBar(QWidget *parent) : QFrame(parent), m_ui(std::make_unique<Ui::PreviewFindBar>())
{
    m_ui->setupUi(this);
    // Enter and Esc are taken in eventFilter() before the field sees them.
    m_ui->E_Localiza->installEventFilter(this);
    connect(m_ui->B_LocalizaProxima, &QToolButton::clicked, this, [this] { requestFind(PagedSearch::Direction::Forward); });
    connect(m_ui->B_LocalizaAnterior, &QToolButton::clicked, this,
            [this] { requestFind(PagedSearch::Direction::Backward); });
    connect(m_ui->B_FechaLocaliza, &QToolButton::clicked, this, &PreviewFindBar::closeBar);
    connect(m_ui->E_Localiza, &QLineEdit::textChanged, this, &PreviewFindBar::changed);
    for (QCheckBox *option : {m_ui->CK_PalavraInteira, m_ui->CK_Maiusculas})
        connect(option, &QCheckBox::toggled, this, &PreviewFindBar::changed);
}

PreviewFindBar::~PreviewFindBar() = default;

QString PreviewFindBar::text() const { return m_ui->E_Localiza->text(); }
QLineEdit *PreviewFindBar::field() const { return m_ui->E_Localiza; }

TextSearch::Options PreviewFindBar::options() const
{
    TextSearch::Options options;
    options.wholeWord = m_ui->CK_PalavraInteira->isChecked();
    options.caseSensitive = m_ui->CK_Maiusculas->isChecked();
    return options;
}

void PreviewFindBar::open()
{
    show();
    m_ui->E_Localiza->setFocus(Qt::ShortcutFocusReason);
    m_ui->E_Localiza->selectAll();
}

// Hidden before closed() goes out, so a receiver that asks isVisible() already gets false.
void PreviewFindBar::closeBar()
{
    hide();
    clearStatus();
    emit closed();
}

void PreviewFindBar::showSearching(int page)
{
    m_ui->L_Localiza->setText(tr("Procurando%1 página %2").arg(QChar(0x2026)).arg(page));
}

void PreviewFindBar::showNotFound(bool afterAnOccurrence)
{
    m_ui->L_Localiza->setText(afterAnOccurrence ? tr("Não há mais ocorrências") : tr("Texto não encontrado"));
}

// With ordinal 3 and 17 found so far, the text is "3 de 17", followed by an ellipsis while
// counting goes on. Ordinal 0 names only the page.
void PreviewFindBar::showPosition(int ordinal, int countSoFar, bool countComplete, int page)
{
    if (ordinal == 0) {
        m_ui->L_Localiza->setText(tr("Página %1; contando as ocorrências%2").arg(page).arg(QChar(0x2026)));
        return;
    }
    const QString more = countComplete ? QString() : QString(QChar(0x2026));
    m_ui->L_Localiza->setText(tr("%1 de %2").arg(ordinal).arg(countSoFar) + more);
}

void PreviewFindBar::clearStatus() { m_ui->L_Localiza->clear(); }

void PreviewFindBar::requestFind(PagedSearch::Direction direction)
{
    emit findRequested(text(), options(), direction);
}

// The position shown belongs to the former text, so it goes before the owner hears of the change.
void PreviewFindBar::changed()
{
    clearStatus();
    emit searchChanged(text(), options());
}

// Qt offers a key as ShortcutOverride before it tries shortcuts. Accepting Esc there makes it come
// back as a KeyPress for the field instead of firing a window shortcut, and only that KeyPress
// closes the bar.
bool PreviewFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_ui->E_Localiza || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        // Esc closes the bar, not the window.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            closeBar();
        return true;
    }
    // Taken here, so Enter does not go on to the dialog.
    if (event->type() == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        requestFind(key->modifiers().testFlag(Qt::ShiftModifier) ? PagedSearch::Direction::Backward
                                                                  : PagedSearch::Direction::Forward);
        return true;
    }
    return false;
}

} // namespace consumo
