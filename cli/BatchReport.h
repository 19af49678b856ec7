#pragma once

#include "cli/BatchOptions.h"

#include <QStringList>

namespace consumo {

class OutputFile;
class Progress;
class ReportRun;
class CompanyList;

// The program: the filter from the command line, the run the form runs, the
// output named by --saida. Returns the exit status (ExitStatus) and writes any
// failure's message on the standard error.
class BatchReport {
public:
    static int run(const QStringList &arguments);

private:
    static void produce(const BatchOptions &options, OutputFile &output, Progress &progress);
    static void writePdf(ReportRun &run, const ReportFilter &filter, OutputFile &output, Progress &progress);
    static void exportRows(ReportRun &run, const ReportFilter &filter, const CompanyList &companies,
                           OutputFile &output, Progress &progress);
};

} // namespace consumo
