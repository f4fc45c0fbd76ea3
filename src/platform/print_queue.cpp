#include "platform/print_queue.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <cups/cups.h>

#include <memory>

#include <sys/stat.h>

namespace tambu {
namespace {

/// Long enough for a server across the network, short enough for a user who waits once for each print.
constexpr int connectMilliseconds = 5000;

using Connection = std::unique_ptr<http_t, decltype(&httpClose)>;

// Left to itself, the library asks on the terminal, where nobody is looking.
const char* noPassword(const char*, http_t*, const char*, const char*, void*)
{
    return nullptr;
}

Connection connectToServer()
{
    cupsSetPasswordCB2(noPassword, nullptr);
    return {
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, connectMilliseconds, nullptr),
        httpClose};
}

/// Said while the library still holds what went wrong.
QString unreachable()
{
    return "Får ikke kontakt med utskriftstjeneren " + QString::fromLocal8Bit(cupsServer()) + ": "
        + QString::fromUtf8(cupsLastErrorString());
}

bool namesServerIn(const QString& settingsPath)
{
    QFile settings(settingsPath);
    if (!settings.open(QIODevice::ReadOnly))
        return false;
    while (!settings.atEnd()) {
        const QList<QByteArray> words = settings.readLine().simplified().split(' ');
        if (words.size() > 1 && words[0].compare("ServerName", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

/// Whether the settings where libcups looks for a server name one: "localhost" may be named, or only fallen back on.
bool settingsNameAServer()
{
    const QString systemSettings = qEnvironmentVariable("CUPS_SERVERROOT", "/etc/cups") + "/client.conf";
    return !qEnvironmentVariableIsEmpty("CUPS_SERVER") || namesServerIn(QDir::homePath() + "/.cups/client.conf")
        || namesServerIn(systemSettings);
}

bool isSocketOrMissing(const char* path)
{
    struct stat status = {};
    return ::stat(path, &status) != 0 || S_ISSOCK(status.st_mode);
}

/// Where nothing names a server, libcups takes the local one's socket if that is there, and else "localhost".
bool aServerIsSetUp()
{
    const QByteArray server = cupsServer();
    if (server.startsWith('/'))
        return isSocketOrMissing(server.constData());
    return server != "localhost" || settingsNameAServer();
}

bool hasQueues(http_t* server)
{
    ipp_t* const request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ipp_t* const answer = cupsDoRequest(server, request, "/");
    const bool has = ippFindAttribute(answer, "printer-name", IPP_TAG_NAME) != nullptr;
    ippDelete(answer);
    return has;
}

/// Its id; 0 when the queue refuses.
int createJob(http_t* server, const QByteArray& queue, const PrintJob& job)
{
    cups_option_t* options = nullptr;
    int count = 0;
    const auto freeOptions = qScopeGuard([&] { cupsFreeOptions(count, options); });
    for (const auto& [name, value] : job.options)
        count = cupsAddOption(qUtf8Printable(name), qUtf8Printable(value), count, &options);
    return cupsCreateJob(server, queue.constData(), qUtf8Printable(job.title), count, options);
}

bool sendDocument(http_t* server, const QByteArray& queue, int jobId, QByteArrayView pdf)
{
    if (cupsStartDocument(server, queue.constData(), jobId, nullptr, CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
        return false;
    const bool written =
        cupsWriteRequestData(server, pdf.data(), static_cast<std::size_t>(pdf.size())) == HTTP_STATUS_CONTINUE;
    // Also after a failure, since the answer tells why.
    return cupsFinishDocument(server, queue.constData()) < IPP_STATUS_REDIRECTION_OTHER_SITE && written;
}

} // namespace

bool printServerIsInUse()
{
    if (!aServerIsSetUp())
        return false;
    const Connection server = connectToServer();
    return !server || hasQueues(server.get());
}

std::optional<QString> printServerFault()
{
    const Connection server = connectToServer();
    return server ? std::nullopt : std::optional(unreachable());
}

std::optional<QString> submitToQueue(const PrintJob& job, QByteArrayView pdf)
{
    const Connection server = connectToServer();
    if (!server)
        return unreachable();
    const QByteArray queue = job.printer.section(u'/', 0, 0).toUtf8();
    const int jobId = createJob(server.get(), queue, job);
    if (jobId != 0 && sendDocument(server.get(), queue, jobId, pdf))
        return std::nullopt;

    const QString reason = QString::fromUtf8(cupsLastErrorString());
    if (jobId != 0)
        cupsCancelJob2(server.get(), queue.constData(), jobId, 0);
    return reason;
}

} // namespace tambu
