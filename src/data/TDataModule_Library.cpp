/*
 * Configures the program's database connection and prepares the session after a connect. The
 * constructor gives m_database its parameters and a hook, then loads the localisation file if
 * there is one; the hook reads the company from the parameters and runs the role, NLS and company
 * statements in that order. Methods that run SQL make their own Query on aliasName(), so they
 * share the connection name but no query state.
 */
#include "data/TDataModule_Library.h"

#include "base/ExceptionBoundary.h"
#include "data/Query.h"
#include "data/Statements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace consumo {

TDataModule_Library::TDataModule_Library(const QString &programFolder) : m_database(aliasName())
{
    m_database.setParamsText(defaultParamsText());
    // The lambda holds this, so the module must stay at the same address for as long as m_database
    // may call it.
    m_database.setAfterConnect([this](Database &db) { Database1AfterConnect(db); });
    DataModuleCreate(programFolder);
}

TDataModule_Library::~TDataModule_Library() = default;

// An unset environment variable gives an empty value, as in "USER NAME=". The DEFAULT COMPANY line
// is read back by Database1AfterConnect.
QString TDataModule_Library::defaultParamsText()
{
    auto setting = [](const char *name) { return QString::fromUtf8(qgetenv(name)); };
    const QStringList lines = {
        QStringLiteral("SERVER NAME=") + setting("CONSUMO_SERVER_NAME"),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + setting("CONSUMO_USER_NAME"),
        QStringLiteral("PASSWORD=") + setting("CONSUMO_PASSWORD"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void TDataModule_Library::DataModuleCreate(const QString &programFolder)
{
    // applicationDirPath needs an application object; without one an empty folder stays empty and
    // the file is looked for in the current directory.
    const QString folder = programFolder.isEmpty() && QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : programFolder;
    const QString path = QDir(folder).filePath(ComponentLocalizer::fileName());
    if (!QFileInfo::exists(path))
        return;
    // Loading goes on when the file is unreadable: the error is shown by the
    // default display (the module's own handler is not installed yet).
    ExceptionBoundary::run([&] {
        m_localizer.loadFromFile(path);
        m_localizer.setLanguageIndex(1);
        m_localizer.setActive(true);
    });
}

// A row named "*BDE*X" with value 5 becomes the line "X=5"; a null value leaves "X=", and no rows
// give an empty text. The rows are copied out before q gets its second statement, because a new
// run lets go of the result. If that second run throws, the caller gets no text.
QString TDataModule_Library::LeParametrosSessao()
{
    Query q(aliasName());
    loadDataStatement(q, QStringLiteral("le_parametros_sessao"));
    q.open();
    QStringList lines;
    while (!q.eof()) {
        QString name = q.fieldByName(QStringLiteral("name")).asString();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines.append(name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString());
        q.next();
    }
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    loadDataStatement(q, QStringLiteral("apaga_parametros_sessao"));
    q.execSQL();
    return text;
}

void TDataModule_Library::SetEmpresa(qint64 codigoEmpresa)
{
    Query q(aliasName());
    loadDataStatement(q, QStringLiteral("set_empresa"));
    // The statement has to be loaded first, since parameters are found in its text.
    q.paramByName(QStringLiteral("empresa")).setInteger(codigoEmpresa);
    q.open();
}

void TDataModule_Library::PreparaSessao(qint64 codigoEmpresa)
{
    Query q(aliasName());
    loadDataStatement(q, QStringLiteral("set_role"));
    q.execSQL();
    loadDataStatement(q, QStringLiteral("set_nls_parameters"));
    q.execSQL();
    SetEmpresa(codigoEmpresa);
}

void TDataModule_Library::Database1AfterConnect(Database &database)
{
    bool ok = false;
    const QString company = database.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed();
    // A company code is a whole number; anything else is no company.
    const qint64 empresa = company.toLongLong(&ok);
    // " 7 " gives 7, while an empty text, "1.5" or a number too large for 64 bits gives 1. Zero
    // and negative numbers are passed on as they are.
    PreparaSessao(ok ? empresa : 1);
}

} // namespace consumo
