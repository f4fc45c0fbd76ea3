#include "platform/ftp_client.h"

#include "platform/files.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QUrl>

#include <curl/curl.h>

#include <future>

namespace tambu {
namespace {

constexpr qint64 largestFile = 16 << 20;
static_assert(FtpClient::missingFile == -static_cast<int>(CURLE_REMOTE_FILE_NOT_FOUND));
constexpr std::chrono::milliseconds waitingStep(10);

int errorCode(CURLcode result)
{
    return -static_cast<int>(result);
}

std::size_t readFromBuffer(char* destination, std::size_t size, std::size_t count, void* buffer)
{
    const std::size_t room = size * count;
    return static_cast<std::size_t>(static_cast<QBuffer*>(buffer)->read(destination, static_cast<qint64>(room)));
}

std::size_t writeToBytes(char* source, std::size_t size, std::size_t count, void* bytes)
{
    auto& received = *static_cast<QByteArray*>(bytes);
    const std::size_t length = size * count;
    // Anything short of the whole length makes libcurl give up the transfer.
    if (received.size() + static_cast<qint64>(length) > largestFile)
        return 0;
    received.append(source, static_cast<qsizetype>(length));
    return length;
}

} // namespace

/// libcurl's handle, in which the control connection stays open from one request to the next.
class FtpClient::Connection {
public:
    explicit Connection(std::function<void()> whileWaiting)
        : m_whileWaiting(std::move(whileWaiting))
    {
    }

    // Ending the handle says QUIT, and waits for the answer.
    ~Connection()
    {
        waitFor([this] { m_handle.reset(); });
    }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isUsable() const { return m_handle != nullptr; }

    template <class Value>
    void set(CURLoption option, Value value)
    {
        curl_easy_setopt(m_handle.get(), option, value);
    }

    CURLcode run()
    {
        CURLcode result = CURLE_OK;
        waitFor([&] { result = curl_easy_perform(m_handle.get()); });
        curl_easy_reset(m_handle.get());
        return result;
    }

private:
    // Even its non-blocking interface waits for some replies without returning, so libcurl gets a thread of its own.
    void waitFor(const std::function<void()>& call) const
    {
        const std::future<void> done = std::async(std::launch::async, call);
        while (done.wait_for(waitingStep) != std::future_status::ready)
            m_whileWaiting();
    }

    std::function<void()> m_whileWaiting;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> m_handle{curl_easy_init(), curl_easy_cleanup};
};

/// Every request logs in and goes to the server's directory, unless the connection is there already.
struct FtpClient::Request {
    QString file = {};
    QBuffer* content = nullptr;
    QByteArray* received = nullptr;
    QStringList commands = {};
};

FtpClient::FtpClient(std::chrono::milliseconds patience, std::function<void()> whileWaiting)
    : m_patience(patience)
    , m_whileWaiting(std::move(whileWaiting))
{
}

FtpClient::~FtpClient() = default;

int FtpClient::start()
{
    static const CURLcode library = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (library != CURLE_OK)
        return errorCode(library);
    m_connection = std::make_unique<Connection>(m_whileWaiting);
    return m_connection->isUsable() ? 0 : errorCode(CURLE_FAILED_INIT);
}

int FtpClient::logIn(const QString& server, const QString& user, const QString& password)
{
    m_server = server;
    m_user = user;
    m_password = password;
    return perform({});
}

int FtpClient::setServerDirectory(const QString& directory)
{
    m_serverDirectory = directory;
    return perform({});
}

int FtpClient::setLocalDirectory(const QString& directory)
{
    m_localDirectory = directory;
    return isDirectory(directory) ? 0 : errorCode(CURLE_READ_ERROR);
}

int FtpClient::upload(const QString& name)
{
    auto bytes = readFile(joinPath(m_localDirectory, name), largestFile);
    if (!bytes)
        return errorCode(CURLE_READ_ERROR);
    // libcurl puts a carriage return before each line feed, whether or not there is one already.
    if (m_ascii)
        bytes->replace("\r\n", "\n");
    QBuffer content(&*bytes);
    content.open(QIODevice::ReadOnly);
    return perform({.file = name, .content = &content});
}

int FtpClient::download(const QString& name, QByteArray& contents)
{
    contents.clear();
    return perform({.file = name, .received = &contents});
}

int FtpClient::rename(const QString& from, const QString& to)
{
    // A line break would end the command and begin another.
    if (const QString names = from + to; names.contains(u'\r') || names.contains(u'\n'))
        return errorCode(CURLE_BAD_FUNCTION_ARGUMENT);
    return perform({.commands = {"RNFR " + from, "RNTO " + to}});
}

int FtpClient::perform(const Request& request)
{
    if (m_silence < 0)
        return m_silence;

    QByteArray url = "ftp://" + m_server.toUtf8() + '/';
    if (!m_serverDirectory.isEmpty())
        url += QUrl::toPercentEncoding(m_serverDirectory) + '/';
    url += QUrl::toPercentEncoding(request.file);

    curl_slist* commands = nullptr;
    const auto freeCommands = qScopeGuard([&] { curl_slist_free_all(commands); });
    for (const QString& command : request.commands)
        commands = curl_slist_append(commands, command.toUtf8().constData());

    Connection& curl = *m_connection;
    curl.set(CURLOPT_URL, url.constData());
    curl.set(CURLOPT_PROXY, ""); // a proxy from the environment would be given the password, and cannot rename
    curl.set(CURLOPT_USERNAME, m_user.toUtf8().constData());
    curl.set(CURLOPT_PASSWORD, m_password.toUtf8().constData());
    curl.set(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl.set(CURLOPT_TIMEOUT_MS, static_cast<long>(m_patience.count()));
    // The only limit that also holds for QUIT, which would otherwise be waited for for minutes.
    curl.set(CURLOPT_SERVER_RESPONSE_TIMEOUT,
             static_cast<long>(std::chrono::ceil<std::chrono::seconds>(m_patience).count()));
    curl.set(CURLOPT_NOSIGNAL, 1L);
    curl.set(CURLOPT_POSTQUOTE, commands);
    if (request.content) {
        curl.set(CURLOPT_UPLOAD, 1L);
        curl.set(CURLOPT_TRANSFERTEXT, static_cast<long>(m_ascii));
        curl.set(CURLOPT_READFUNCTION, &readFromBuffer);
        curl.set(CURLOPT_READDATA, request.content);
    } else if (request.received) {
        curl.set(CURLOPT_TRANSFERTEXT, static_cast<long>(m_ascii));
        curl.set(CURLOPT_WRITEFUNCTION, &writeToBytes);
        curl.set(CURLOPT_WRITEDATA, request.received);
    } else {
        curl.set(CURLOPT_NOBODY, 1L);
    }

    const CURLcode result = curl.run();
    if (result == CURLE_OPERATION_TIMEDOUT)
        m_silence = errorCode(result);
    return errorCode(result);
}

} // namespace tambu
