#pragma once

typedef struct pg_cancel PGcancel;

namespace consumo {

// What SIGINT and SIGTERM do to a run: the temporary files of every file being
// written are removed, the statement running on the server is cancelled, a
// message goes to the standard error, and the program exits with 128 plus the
// signal's number. SIGXFSZ is ignored: a file-size limit makes the write fail
// (EFBIG), and the run ends as on a full disk.
class Interruption {
public:
    static void install();
    // The running connection's cancel object, made before any statement runs;
    // null when there is none. Borrowed, never freed here: its owner (a
    // PgCancel) keeps it until it sets another.
    static void setCancel(PGcancel *cancel);
};

} // namespace consumo
