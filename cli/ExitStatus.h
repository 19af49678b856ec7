#pragma once

#include <QString>
#include <exception>

namespace consumo {

// How the batch program ends, and the one message it writes on the standard
// error when it fails:
//   0 the file was written;
//   2 bad options, or a filter the form would refuse (its message);
//   3 a database error (the server's message);
//   4 an output file that cannot be written;
//   5 a fault of the program itself;
//   1 anything else.
struct ExitStatus {
    enum Code { Written = 0, Failed = 1, Refused = 2, DatabaseFailed = 3, OutputFailed = 4, ProgramFault = 5 };

    // The status and message of a failure.
    static ExitStatus of(std::exception_ptr failure);

    int code = Written;
    QString message;
};

} // namespace consumo
