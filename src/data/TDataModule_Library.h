#pragma once

#include "data/ComponentLocalizer.h"
#include "data/Database.h"
#include "data/LanguageDispatcher.h"

#include <QString>

namespace consumo {

// Owner of the module's single connection, published under the alias
// "Data_Base", and of the language dispatcher and the controls' localizer.
class TDataModule_Library {
public:
    // programFolder: where "traducaodevexpress.ini" is looked for; by default
    // the folder of the host's program file.
    explicit TDataModule_Library(const QString &programFolder = QString());
    ~TDataModule_Library();
    TDataModule_Library(const TDataModule_Library &) = delete;
    TDataModule_Library &operator=(const TDataModule_Library &) = delete;

    Database &Database1() { return m_database; }
    LanguageDispatcher &siLangDispatcher_Main() { return m_dispatcher; }
    ComponentLocalizer &cxLocalizer() { return m_localizer; }

    // Reads the session parameter rows the host left ("*BDE*" names) as
    // NAME=VALUE lines ending in CR LF, then deletes them.
    QString LeParametrosSessao();
    void SetEmpresa(qint64 codigoEmpresa);
    // Prepares the connection as the ERP's own session: its role, its language
    // settings and the given company. Runs after the module opens a connection
    // of its own; a program with its own connection calls it too.
    void PreparaSessao(qint64 codigoEmpresa);

    // Design-time parameters: fixed driver values plus the deployment's
    // settings (CONSUMO_SERVER_NAME, CONSUMO_USER_NAME, CONSUMO_PASSWORD).
    static QString defaultParamsText();

    static QString aliasName() { return QStringLiteral("Data_Base"); }

private:
    void DataModuleCreate(const QString &programFolder);
    void Database1AfterConnect(Database &database);

    Database m_database;
    LanguageDispatcher m_dispatcher;
    ComponentLocalizer m_localizer;
};

} // namespace consumo
