#include "platform/print_queue.h"

#include <QScopeGuard>

#include <cups/cups.h>

namespace tambu {
namespace {

// Left to itself, the library asks on the terminal, where nobody is looking.
const char* noPassword(const char*, http_t*, const char*, const char*, void*)
{
    return nullptr;
}

/// Its id; 0 when the queue refuses.
int createJob(const QByteArray& queue, const PrintJob& job)
{
    cups_option_t* options = nullptr;
    int count = 0;
    const auto freeOptions = qScopeGuard([&] { cupsFreeOptions(count, options); });
    for (const auto& [name, value] : job.options)
        count = cupsAddOption(qUtf8Printable(name), qUtf8Printable(value), count, &options);
    return cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), qUtf8Printable(job.title), count, options);
}

bool sendDocument(const QByteArray& queue, int jobId, QByteArrayView pdf)
{
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), jobId, nullptr, CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        return false;
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), static_cast<std::size_t>(pdf.size()))
        == HTTP_STATUS_CONTINUE;
    // Also after a failure, since the answer tells why.
    return cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) < IPP_STATUS_REDIRECTION_OTHER_SITE && written;
}

} // namespace

std::optional<QString> submitToQueue(const PrintJob& job, QByteArrayView pdf)
{
    cupsSetPasswordCB2(noPassword, nullptr);
    const QByteArray queue = job.printer.section(u'/', 0, 0).toUtf8();
    const int jobId = createJob(queue, job);
    if (jobId != 0 && sendDocument(queue, jobId, pdf))
        return std::nullopt;

    const QString reason = QString::fromUtf8(cupsLastErrorString());
    if (jobId != 0)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobId, 0);
    return reason;
}

} // namespace tambu
