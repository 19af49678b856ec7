/*
 * Looks up by name the widgets, the slot and the print engine property that Qt does not publish,
 * and notes each result in m_seen, from which found(), missing() and missingMessage() are
 * answered. The constructor looks up the dialog's own widgets; the rest is tried only when
 * checkFirst() is called, a page setup opens or queueOptions() is read. A piece not tried yet
 * therefore counts as neither found nor missing, and missingMessage() is complete only after the
 * dialog has closed and queueOptions() has run.
 */
#include "printdialog/QtPrintDialogParts.h"

#include <QChildEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

namespace consumo {

namespace {

// The key under which Qt's CUPS print engine keeps the queue options the
// print dialog chose (page set, job hold, banners...): name, value, name...
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

const QString kQueues = QStringLiteral("printers");
const QString kFileName = QStringLiteral("filename");
const QString kProperties = QStringLiteral("properties");
const QString kCheckFields = QStringLiteral("_q_checkFields");
const QString kSetup = QStringLiteral("QPrintPropertiesDialog");
const QString kSizes = QStringLiteral("pageSizeCombo");
const QString kPortrait = QStringLiteral("portrait");
const QString kOptions = QStringLiteral("PPK_CupsOptions");

// What each piece serves, as the user is told it when missing.
QString servesOf(const QString &piece)
{
    // Each name in expected() needs an entry here: value() gives an empty text for an unknown one,
    // which would leave a gap in the list the user reads.
    static const QHash<QString, QString> serves{
        {kQueues, QStringLiteral("a lista de impressoras")},
        {kFileName, QStringLiteral("o nome do arquivo proposto e a sua verificação")},
        {kProperties, QStringLiteral("o botão das propriedades da impressora")},
        {kCheckFields, QStringLiteral("a verificação do nome do arquivo antes da do Qt")},
        {kSetup, QStringLiteral("as propriedades da impressora")},
        {kSizes, QStringLiteral("o papel do relatório nas propriedades da impressora")},
        {kPortrait, QStringLiteral("a orientação retrato nas propriedades da impressora")},
        {kOptions, QStringLiteral("as opções da fila (páginas pares ou ímpares e outras)")},
    };
    return serves.value(piece);
}

} // namespace

const QStringList &QtPrintDialogParts::expected()
{
    // found() and missing() walk this list, so a piece that is recorded but not listed here is
    // never reported.
    static const QStringList pieces{kQueues, kFileName, kProperties, kCheckFields, kSetup, kSizes, kPortrait, kOptions};
    return pieces;
}

QtPrintDialogParts::QtPrintDialogParts(QPrintDialog &dialog) : QObject(&dialog), m_dialog(dialog)
{
    m_queues = dialog.findChild<QComboBox *>(kQueues);
    record(kQueues, m_queues);
    m_fileName = dialog.findChild<QLineEdit *>(kFileName);
    record(kFileName, m_fileName);
    auto *properties = dialog.findChild<QPushButton *>(kProperties);
    record(kProperties, properties);
    // Qt's slot opens the page setup and returns when it closes: one that
    // went by unrecognised is a missing piece.
    if (properties)
        connect(properties, &QPushButton::clicked, this, [this] {
            if (!m_setupSeen)
                record(kSetup, false);
        });
    dialog.installEventFilter(this);
}

// When the disconnect fails, nothing is connected and Qt's check stays as it was, so on false the
// caller has to run its own check elsewhere, as PrintDialog does in accept(). A second call would
// find nothing left to disconnect and return false.
bool QtPrintDialogParts::checkFirst(std::function<bool()> check)
{
    auto *buttons = m_dialog.findChild<QDialogButtonBox *>();
    // The slot is private, so only the string form, matched by signature, can name it.
    const bool moved = buttons && QObject::disconnect(buttons, SIGNAL(accepted()), &m_dialog, SLOT(_q_checkFields()));
    record(kCheckFields, moved);
    if (moved)
        connect(buttons, &QDialogButtonBox::accepted, this, [this, check = std::move(check)] {
            if (check())
                QMetaObject::invokeMethod(&m_dialog, "_q_checkFields");
        });
    return moved;
}

bool QtPrintDialogParts::eventFilter(QObject *watched, QEvent *event)
{
    // On ChildAdded the child may not be fully constructed and the cast to QDialog could fail;
    // once polished it has its real class.
    if (event->type() == QEvent::ChildPolished && watched == &m_dialog) {
        auto *setup = qobject_cast<QDialog *>(static_cast<QChildEvent *>(event)->child());
        if (setup && setup->inherits(kSetup.toLatin1().constData())) {
            m_setupSeen = true;
            record(kSetup, true);
            auto *sizes = setup->findChild<QComboBox *>(kSizes);
            record(kSizes, sizes);
            auto *portrait = setup->findChild<QRadioButton *>(kPortrait);
            record(kPortrait, portrait);
            if (m_pageSetup)
                m_pageSetup(*setup, sizes, portrait);
        }
    }
    return false;
}

QStringList QtPrintDialogParts::queueOptions(QPrinter &printer)
{
    // Output to a file leaves before record(), so an engine without the key is not reported as a
    // missing piece there.
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return {};
    const QVariant options = printer.printEngine()->property(kCupsOptions);
    record(kOptions, options.metaType() == QMetaType::fromType<QStringList>());
    return options.toStringList();
}

QStringList QtPrintDialogParts::queueOptionsOf(QPrinter &printer)
{
    return printer.printEngine()->property(kCupsOptions).toStringList();
}

// The first lookup adds an entry even when it fails; that entry is what tells a missing piece from
// one never tried.
void QtPrintDialogParts::record(const QString &piece, bool found)
{
    // Once found, a piece stays found: a later page setup is the same kind.
    bool &seen = m_seen[piece];
    seen = seen || found;
}

QStringList QtPrintDialogParts::found() const
{
    QStringList pieces;
    for (const QString &piece : expected()) {
        if (m_seen.value(piece))
            pieces << piece;
    }
    return pieces;
}

QStringList QtPrintDialogParts::missing() const
{
    QStringList pieces;
    for (const QString &piece : expected()) {
        if (m_seen.contains(piece) && !m_seen.value(piece))
            pieces << piece;
    }
    return pieces;
}

QString QtPrintDialogParts::missingMessage() const
{
    QStringList serves;
    for (const QString &piece : missing())
        serves << servesOf(piece);
    if (serves.isEmpty())
        return {};
    // The last piece is joined with "e": three give "a, b e c", and a single one stands alone.
    const QString last = serves.takeLast();
    const QString list = serves.isEmpty() ? last : serves.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
    return QStringLiteral("Algumas escolhas da janela de impressão podem não ter sido aplicadas, porque esta "
                          "versão do Qt não tem as partes da janela de que dependem: %1. Confira o que saiu da "
                          "impressão.")
        .arg(list);
}

} // namespace consumo
