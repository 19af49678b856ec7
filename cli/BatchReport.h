#pragma once

#include "cli/BatchOptions.h"

#include <QStringList>

namespace consumo {

class OutputFile;
class Progress;
class ReportRun;
class CompanyList;

// The program: the filter from the command line, the run the form runs, the
// output named by --saida. Returns the exit status and writes any failure's
// message on the standard error:
//   0 the file was written;
//   2 bad options, or a filter the form would refuse (its message);
//   3 a database error (the server's message);
//   4 an output file that cannot be written;
//   1 anything else.
class BatchReport {
public:
    enum Status { Written = 0, Failed = 1, Refused = 2, DatabaseFailed = 3, OutputFailed = 4 };

    static int run(const QStringList &arguments);

private:
    static void produce(const BatchOptions &options, OutputFile &output, Progress &progress);
    static void exportRows(ReportRun &run, const ReportFilter &filter, const CompanyList &companies,
                           OutputFile &output, Progress &progress);
};

} // namespace consumo
