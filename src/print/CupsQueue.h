#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QIODevice;

namespace consumo {

// Hands a PDF print job to a queue of the CUPS print server (the one libcups
// finds: CUPS_SERVER, client.conf) and checks that the server took the whole
// job. Qt's own print engine drops a refused job without a word; a job that
// did not reach the print system is a failure here.
class CupsQueue {
public:
    using Options = QList<QPair<QByteArray, QByteArray>>;

    // A job the server took.
    struct Submitted {
        int job = 0;
        // The queue is stopped (cupsdisable): the job waits in it, and prints
        // only once the queue is started again.
        bool queueStopped = false;
        QString reason;   // the server's word on the queue's state; may be empty
    };

    // False where the module is built without CUPS: Qt's engine prints then.
    static bool available();
    // Sends the PDF in `pdf` (read from its start) to `queue` as one job and
    // returns the job's number and whether the queue holds it. Throws
    // ModuleError, in Portuguese with the server's own text and what to do,
    // when the server cannot be reached, refuses the job (a queue closed with
    // cupsreject: with the reason it was given) or the transfer breaks; a job
    // cut short is cancelled.
    static Submitted submit(const QString &queue, const QString &title, const Options &options, QIODevice &pdf);
    // What the user is told of a job that waits in a stopped queue.
    static QString stoppedQueueMessage(const QString &queue, const Submitted &submitted);
};

} // namespace consumo
