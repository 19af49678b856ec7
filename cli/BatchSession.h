#pragma once

#include "cli/BatchConnection.h"
#include "data/TDataModule_Library.h"

namespace consumo {

// The program's database session as the module's queries see it: its own
// connection attached to the data module's Database1 (alias "Data_Base"), as
// DBSync attaches the host's, and prepared as the module prepares a
// connection of its own: the ERP's role, its language settings and the
// session's company.
class BatchSession {
public:
    // company: the session's company; 0 (all companies in the filter) gives
    // the data module's default, 1. Throws as BatchConnection does, and
    // DatabaseError when a step of the preparation fails.
    BatchSession(const ConnectionOptions &options, qint64 company);
    ~BatchSession();
    BatchSession(const BatchSession &) = delete;
    BatchSession &operator=(const BatchSession &) = delete;

    static qint64 sessionCompany(qint64 filterCompany) { return filterCompany == 0 ? 1 : filterCompany; }

private:
    BatchConnection m_connection;
    TDataModule_Library m_dataModule;   // detaches before the connection closes
};

} // namespace consumo
