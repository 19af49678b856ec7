/*
 * Sends a PDF to a CUPS queue in steps that must keep their order: connect, create the job, start
 * its document, stream the data, finish. Until a job number exists a failure just throws; after
 * that every failure goes through one lambda that cancels the job first. A build without CUPS gets
 * a submit that throws at once.
 */
#include "engine/CupsQueue.h"

#include "base/ModuleError.h"

#include <QIODevice>

#ifdef CONSUMO_HAVE_CUPS
#include <cups/cups.h>
#include <memory>
#endif

namespace consumo {

#ifdef CONSUMO_HAVE_CUPS

namespace {

// Lets the unique_ptr close the connection on every way out of submit, exceptions included.
struct HttpClose {
    void operator()(http_t *http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

// The job's options, owned once and freed with libcups.
class CupsOptions {
public:
    explicit CupsOptions(const CupsQueue::Options &options)
    {
        // cupsAddOption may move the array and returns the new count, so both are carried from one
        // call to the next.
        for (const auto &option : options)
            m_count = cupsAddOption(option.first.constData(), option.second.constData(), m_count, &m_options);
    }
    ~CupsOptions() { cupsFreeOptions(m_count, m_options); }
    CupsOptions(const CupsOptions &) = delete;
    CupsOptions &operator=(const CupsOptions &) = delete;
    int count() const { return m_count; }
    cups_option_t *options() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t *m_options = nullptr;
};

// libcups keeps only the latest error, so read this before making another CUPS call.
QString serverText() { return QString::fromUtf8(cupsLastErrorString()); }

ModuleError notPrinted(const QString &why)
{
    return ModuleError(QStringLiteral("O relatório não foi impresso: %1").arg(why));
}

} // namespace

bool CupsQueue::available() { return true; }

int CupsQueue::submit(const QString &queue, const QString &title, const Options &options, QIODevice &pdf)
{
    const QByteArray name = queue.toUtf8();
    // Waits at most 30000 ms for the connection, over IPv4 or IPv6.
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
    if (!http)
        throw notPrinted(QStringLiteral("não foi possível falar com o servidor de impressão %1 (%2).")
                             .arg(QString::fromLocal8Bit(cupsServer()), serverText()));

    const CupsOptions jobOptions(options);
    const int job = cupsCreateJob(http.get(), name.constData(), title.toUtf8().constData(), jobOptions.count(),
                                  jobOptions.options());
    // Job number 0 means that no job was created, so there is nothing to cancel.
    if (job == 0)
        throw notPrinted(QStringLiteral("a fila de impressão \"%1\" não aceitou o trabalho (%2).").arg(queue, serverText()));

    // The reason arrives as a finished string, taken before the cancel call can replace the
    // server's last error.
    const auto broken = [&](const QString &why) {
        cupsCancelJob2(http.get(), name.constData(), job, 0);
        return notPrinted(QStringLiteral("o trabalho %1 não chegou inteiro à fila de impressão \"%2\" (%3).")
                              .arg(QString::number(job), queue, why));
    };
    if (cupsStartDocument(http.get(), name.constData(), job, title.toUtf8().constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        throw broken(serverText());
    if (!pdf.seek(0))
        throw broken(pdf.errorString());
    while (!pdf.atEnd()) {
        const QByteArray block = pdf.read(1 << 16);
        // No data before the end of the device is a read error, not a normal finish.
        if (block.isEmpty())
            throw broken(pdf.errorString());
        if (cupsWriteRequestData(http.get(), block.constData(), size_t(block.size())) != HTTP_STATUS_CONTINUE)
            throw broken(serverText());
    }
    // IPP status codes up to this one are the successful ones.
    if (cupsFinishDocument(http.get(), name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw broken(serverText());
    return job;
}

#else

bool CupsQueue::available() { return false; }

int CupsQueue::submit(const QString &, const QString &, const Options &, QIODevice &)
{
    throw ModuleError(QStringLiteral("O relatório não foi impresso: este módulo foi construído sem CUPS."));
}

#endif

} // namespace consumo
