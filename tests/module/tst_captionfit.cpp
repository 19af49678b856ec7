// Every caption of every window of the module fits its control, in the
// module's own font: labels, buttons, check boxes, option buttons and group
// titles, and no control inside a group sits on the group's frame line.
#include "base/DisplayCheck.h"
#include "base/ExceptionBoundary.h"
#include "base/ModuleLook.h"
#include "errors/TF_Erro.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "module/ReportModule.h"
#include "reports/TF_RConsumoObjetoCusto.h"
#include "search/TF_PesquisaGlobal.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"
#include "support/ModalDriver.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QToolButton>

using namespace consumo;
using consumo::test::TestDatabase;
using consumo::test::whenModal;

namespace {

// Opens each window of the module modally, measures its controls while it is shown and closes it
// again. A driver armed with whenModal receives the window, misfits() collects one line of text
// for each caption that does not fit, and the test passes when that list is empty. The measuring
// relies on the module's real fonts, so the locale and the module are set up once before the first
// window, and a separate test checks that the font family resolves as intended. The database has
// to outlive the module, which works on its connection.
QString shownText(const QString &caption)
{
    QString text = caption;
    // A double ampersand stands for a real one, so it is parked as \x01 while the single shortcut
    // marks are removed: "&Salvar && Sair" becomes "Salvar & Sair".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString where(const QWidget *w, const QString &text)
{
    return QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
}

// The captions of window that do not fit their controls, each with why.
QStringList misfits(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Hidden controls are skipped, and so are children that are windows of their own, which
        // are not laid out in this one.
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // The width of a single line says nothing about wrapped or rich text, so these labels
            // are not measured.
            if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            // A QLabel treats & as a shortcut mark only when it has a buddy; otherwise the
            // character is drawn and takes up room.
            const QString text = label->buddy() ? shownText(label->text()) : label->text();
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                              -label->margin());
            // Height is ascent plus descent without the leading, as the space between lines does
            // not matter for a single one.
            if (fm.horizontalAdvance(text) > room.width() || fm.ascent() + fm.descent() > room.height())
                out << where(w, text) + QStringLiteral(": %1x%2 in %3x%4")
                                           .arg(fm.horizontalAdvance(text))
                                           .arg(fm.ascent() + fm.descent())
                                           .arg(room.width())
                                           .arg(room.height());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            auto *tool = qobject_cast<QToolButton *>(w);
            // An icon-only button may carry a text that is never drawn, so it cannot be cut.
            if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
                continue;
            // The size hint adds the style's frame, icon and padding to the text, so it is used
            // for the width. For the height only the letters have to fit, which allows buttons
            // lower than their hint.
            const QSize needed = button->sizeHint();
            if (needed.width() > button->width() || fm.ascent() + fm.descent() > button->height())
                out << where(w, shownText(button->text()))
                           + QStringLiteral(": needs %1 wide, has %2").arg(needed.width()).arg(button->width());
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            // The option is filled by hand because QGroupBox::initStyleOption is protected. The
            // style needs the title, alignment and subcontrols to place the frame and the label.
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.lineWidth = 1;
            option.midLineWidth = 0;
            option.textAlignment = group->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxFrame, group);
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxLabel, group);
            QFont bold = group->font();
            bold.setBold(true);
            // The title is measured in bold, with 16 pixels on top: in a group 100 wide a title of
            // 84 passes and one of 85 is reported as cut.
            if (!group->title().isEmpty()
                && QFontMetrics(bold).horizontalAdvance(shownText(group->title())) + 16 > group->width())
                out << where(w, group->title()) + QStringLiteral(": title cut");
            // Only direct children have positions in the group's own coordinates, the ones frame
            // and title are given in.
            for (QWidget *inside : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!inside->isVisibleTo(window))
                    continue;
                // A control that starts on the line already counts: with the frame's top at 8, y =
                // 8 is reported and y = 9 is not, unless it overlaps the title.
                if (inside->y() <= frame.top() || inside->geometry().intersects(title))
                    out << where(inside, inside->property("text").toString())
                               + QStringLiteral(": on the frame line of %1 (top %2, line %3)")
                                     .arg(group->objectName())
                                     .arg(inside->y())
                                     .arg(frame.top());
            }
        }
    }
    return out;
}

} // namespace

class TestCaptionFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theModulesFont();
    void windows_data();
    void windows();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ReportModule> m_module;
};

void TestCaptionFit::initTestCase()
{
    // Comes before the module and its windows, so that whatever they format follows the Brazilian
    // locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    DisplayCheck::setWindowsOnAnyPlatform(true);
    m_db = std::make_unique<TestDatabase>(QStringLiteral("captionfit"));
    m_module = std::make_unique<ReportModule>();
    m_module->DBSync(m_db->conn());
    // Messages become warnings in the test log; a message box would be one more modal window, and
    // the driver could take it for the one to be measured.
    ExceptionBoundary::setHandler([](const QString &m) { qWarning("%s", qPrintable(m)); });
}

void TestCaptionFit::cleanupTestCase()
{
    ExceptionBoundary::setHandler({});
    // The module goes before the database because DBSync gave it that database's connection.
    m_module.reset();
    m_db.reset();
}

// The family the windows were designed for resolves to the chosen one, not
// to whatever fontconfig would pick for a name it lacks.
void TestCaptionFit::theModulesFont()
{
    TF_Erro *erro = m_module->F_Erro();
    // QFontInfo tells which family is really used, whereas QFont::family() would only repeat the
    // name asked for.
    const QFontInfo designed(QFont(ModuleLook::designedFamily(), ModuleLook::pointSize));
    QCOMPARE(designed.family(), ModuleLook::family());
    QCOMPARE(QFontInfo(erro->font()).family(), ModuleLook::family());
    QCOMPARE(QFontInfo(m_module->F_PesquisaGlobal5()->font()).family(), ModuleLook::family());
}

void TestCaptionFit::windows_data()
{
    QTest::addColumn<QString>("window");
    // The names select the branch in windows(). The last one has no test of its own there:
    // whatever matches no other name opens the inconsistency listing.
    for (const char *w : {"filter form", "search", "search 2", "search 5", "search 5 report", "error dialog",
                          "inconsistency listing"})
        QTest::newRow(w) << w;
}

void TestCaptionFit::windows()
{
    QFETCH(QString, window);
    // Starts out as a failure and is replaced only when the driver sees a window, so a window that
    // fails to open cannot pass as one without misfits.
    QStringList found{QStringLiteral("(window never shown)")};
    const auto inspect = [&found](QWidget *w) {
        found = misfits(w);
        // Closing ends the modal loop; without it the test would hang in exec().
        w->close();
    };
    // One constant row gives the searches two captioned columns without needing any table.
    const QString sql = QStringLiteral("select 1 as \"Código\", 'Fixadores' as \"Descrição\"");
    // Must be armed before the window opens, since exec() returns only after the window has been
    // closed.
    whenModal(inspect);
    if (window == "filter form") {
        TF_RConsumoObjetoCusto form({m_module->F_PesquisaGlobal5(), m_module->F_PesquisaGlobal5Report()});
        form.exec();
    } else if (window == "search") {
        m_module->F_PesquisaGlobal()->query().setSql(sql);
        m_module->F_PesquisaGlobal()->Open();
    } else if (window == "search 2") {
        m_module->F_PesquisaGlobal2()->Open(sql, 1, 2, 1, pgWordSearch);
    } else if (window == "search 5") {
        m_module->F_PesquisaGlobal5()->Open(sql, 1, 2, 3, pgWordSearch);
    } else if (window == "search 5 report") {
        m_module->F_PesquisaGlobal5Report()->parametrosPesquisa.Sql = sql;
        m_module->F_PesquisaGlobal5Report()->Open();
    } else if (window == "error dialog") {
        m_module->F_Erro()->Translate(QStringLiteral("Falha qualquer"));
    } else {
        TF_ProcessarContabilizacaoInconsistencia listing;
        listing.exec();
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestCaptionFit)
#include "tst_captionfit.moc"
