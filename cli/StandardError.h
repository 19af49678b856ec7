#pragma once

#include <cstdio>

namespace consumo {

// The program's own messages and progress. A scheduler mails whatever reaches
// the standard error, and libraries write there lines of their own (the
// spreadsheet library's "[ERROR]" notes, in English): once kept for messages
// only, the program's messages go to the original standard error and the
// process's standard error is discarded.
class StandardError {
public:
    static void keepForMessagesOnly();
    static std::FILE *stream();
    // The descriptor of stream(), for writes from a signal handler.
    static int descriptor();
    static bool isTerminal();
};

} // namespace consumo
