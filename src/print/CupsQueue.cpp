/*
 * Sends a PDF to a print queue through libcups in a fixed order: connect, create the job, start
 * its one document, stream the bytes, finish it, then ask for the queue's state. One connection
 * serves every step. Until a job number exists, a failure only throws; from then on, it also asks
 * the server to cancel the job. The queue's state explains a refusal, or tells whether a delivered
 * job is being held. Built without CUPS, the same interface remains, but submit() only throws.
 */
#include "print/CupsQueue.h"

#include "base/ModuleError.h"

#include <QIODevice>

#ifdef CONSUMO_HAVE_CUPS
#include <cups/cups.h>
#include <memory>
#endif

namespace consumo {

#ifdef CONSUMO_HAVE_CUPS

namespace {

struct HttpClose {
    void operator()(http_t *http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

// The job's options, owned once and freed with libcups.
class CupsOptions {
public:
    explicit CupsOptions(const CupsQueue::Options &options)
    {
        // cupsAddOption may move the array, so count and pointer are updated together. A repeated
        // name replaces the earlier value: a "sides" chosen in the dialog, appended later by
        // jobOptionsOf, wins over the printer's own.
        for (const auto &option : options)
            m_count = cupsAddOption(option.first.constData(), option.second.constData(), m_count, &m_options);
    }
    ~CupsOptions() { cupsFreeOptions(m_count, m_options); }
    // A copy would free the same option array twice.
    CupsOptions(const CupsOptions &) = delete;
    CupsOptions &operator=(const CupsOptions &) = delete;
    int count() const { return m_count; }
    cups_option_t *options() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t *m_options = nullptr;
};

// The server's text, as a clause inside our sentence: no final full stop.
QString clause(QString text)
{
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString serverText() { return clause(QString::fromUtf8(cupsLastErrorString())); }

// What the server says of a queue right now.
struct QueueState {
    // Stays false when the query itself failed; the other fields then hold only their defaults and
    // say nothing about the queue.
    bool known = false;
    bool accepting = true;
    bool stopped = false;
    QString message;   // printer-state-message: the reason given to cupsreject or cupsdisable
};

QueueState stateOf(http_t *http, const QByteArray &queue)
{
    QueueState state;
    char uri[HTTP_MAX_URI];
    // The coding flag percent-encodes the queue name, so "a b" becomes "/printers/a%20b". A name
    // that does not fit the buffer ends here as an unknown state, not as an error.
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         queue.constData())
        != HTTP_URI_STATUS_OK)
        return state;
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t *response = cupsDoRequest(http, request, "/");   // frees the request
    if (!response)
        return state;
    // IPP success codes form a range that ends at this constant, so a reply that merely ignored
    // some attributes still counts. An attribute absent from the reply leaves its default:
    // accepting, not stopped.
    if (ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        state.known = true;
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            state.accepting = ippGetBoolean(a, 0) != 0;
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            state.message = clause(QString::fromUtf8(ippGetString(a, 0, nullptr)));
    }
    ippDelete(response);
    return state;
}

QString reasonClause(const QString &reason)
{
    return reason.isEmpty() ? QString() : QStringLiteral(" (motivo informado pelo servidor: \"%1\")").arg(reason);
}

ModuleError notPrinted(const QString &why)
{
    return ModuleError(QStringLiteral("O relatório não foi impresso: %1").arg(why));
}

} // namespace

bool CupsQueue::available() { return true; }

CupsQueue::Submitted CupsQueue::submit(const QString &queue, const QString &title, const Options &options, QIODevice &pdf)
{
    const QByteArray name = queue.toUtf8();
    // Blocking connection, given up after 30000 ms. A null result is never passed to HttpClose,
    // since unique_ptr skips its deleter then.
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
    if (!http)
        throw notPrinted(QStringLiteral("não foi possível falar com o servidor de impressão %1 (%2). Confira se ele "
                                        "está no ar e imprima de novo.")
                             .arg(QString::fromLocal8Bit(cupsServer()), serverText()));

    const CupsOptions jobOptions(options);
    const int job = cupsCreateJob(http.get(), name.constData(), title.toUtf8().constData(), jobOptions.count(),
                                  jobOptions.options());
    if (job == 0) {
        // Must be saved before stateOf(): its own request replaces libcups' last error, and the
        // reason for the refusal would be lost.
        const QString said = serverText();
        const QueueState state = stateOf(http.get(), name);
        if (state.known && !state.accepting)
            throw notPrinted(QStringLiteral("a fila de impressão \"%1\" não aceitou o trabalho: ela está fechada para "
                                            "novos trabalhos%2. Escolha outra impressora, ou peça ao administrador que "
                                            "reabra a fila, e imprima de novo.")
                                 .arg(queue, reasonClause(state.message)));
        throw notPrinted(QStringLiteral("a fila de impressão \"%1\" não aceitou o trabalho (%2). Confira a impressora "
                                        "escolhida e imprima de novo.")
                             .arg(queue, said));
    }

    // Returns the error for the caller to throw, cancelling the job on the way. Arguments are
    // evaluated first, so serverText() is read before the cancel request can overwrite it.
    const auto broken = [&](const QString &why) {
        cupsCancelJob2(http.get(), name.constData(), job, 0);
        return notPrinted(QStringLiteral("o trabalho %1 não chegou inteiro à fila de impressão \"%2\" (%3) e foi "
                                         "cancelado. Imprima de novo.")
                              .arg(QString::number(job), queue, clause(why)));
    };
    if (cupsStartDocument(http.get(), name.constData(), job, title.toUtf8().constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        throw broken(serverText());
    // The caller has just written this PDF, so its position is at the end; without the rewind the
    // loop below would send nothing.
    if (!pdf.seek(0))
        throw broken(pdf.errorString());
    while (!pdf.atEnd()) {
        const QByteArray block = pdf.read(1 << 16);
        // Nothing read before the end means a read error; going on would loop forever. A healthy
        // 150000-byte file goes out as blocks of 65536, 65536 and 18928 bytes.
        if (block.isEmpty())
            throw broken(pdf.errorString());
        if (cupsWriteRequestData(http.get(), block.constData(), size_t(block.size())) != HTTP_STATUS_CONTINUE)
            throw broken(serverText());
    }
    if (cupsFinishDocument(http.get(), name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw broken(serverText());
    Submitted submitted;
    submitted.job = job;
    // Asked only after delivery succeeded, so a failed query does not fail the job: queueStopped
    // is then false and the reason empty.
    const QueueState state = stateOf(http.get(), name);
    submitted.queueStopped = state.known && state.stopped;
    submitted.reason = state.message;
    return submitted;
}

#else

bool CupsQueue::available() { return false; }

CupsQueue::Submitted CupsQueue::submit(const QString &, const QString &, const Options &, QIODevice &)
{
    throw ModuleError(QStringLiteral("O relatório não foi impresso: este módulo foi construído sem CUPS."));
}

#endif

QString CupsQueue::stoppedQueueMessage(const QString &queue, const Submitted &submitted)
{
    // The reason's wording repeats reasonClause(), which exists only in a build with CUPS, while
    // this function is compiled in both. Passing the three values in one arg() call keeps a "%1"
    // inside a queue name or reason from being replaced.
    return QStringLiteral("O trabalho %1 foi entregue à fila de impressão \"%2\", mas a fila está parada%3: o relatório "
                          "ainda não foi impresso. O trabalho fica guardado na fila e sai quando ela for reativada; peça "
                          "ao administrador que reative a fila, ou cancele o trabalho e imprima em outra impressora.")
        .arg(QString::number(submitted.job), queue, submitted.reason.isEmpty() ? QString() : QStringLiteral(" (motivo informado pelo servidor: \"%1\")").arg(submitted.reason));
}

} // namespace consumo
