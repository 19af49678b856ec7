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

    // False where the module is built without CUPS: Qt's engine prints then.
    static bool available();
    // Sends the PDF in `pdf` (read from its start) to `queue` as one job and
    // returns the job's number. Throws ModuleError, in Portuguese with the
    // server's own text, when the server cannot be reached, refuses the job or
    // the transfer breaks; a job cut short is cancelled.
    static int submit(const QString &queue, const QString &title, const Options &options, QIODevice &pdf);
};

} // namespace consumo
