#pragma once

#include "reports/ReportFilter.h"

#include <QString>

namespace consumo {

// Where the program connects: a libpq service name, a connection string or
// URI, both, or neither (the PG* environment then says everything).
struct ConnectionOptions {
    QString service;    // --servico
    QString conninfo;   // --conexao
};

// Everything the command line asks for.
struct BatchOptions {
    bool help = false;
    bool version = false;
    bool showSql = false;    // --mostrar-sql: print the statement and its parameters, run nothing
    ConnectionOptions connection;
    QString output;          // --saida
    // The form's filter; the code descriptions are looked up once connected.
    ReportFilter filter;
};

} // namespace consumo
