#include "platform/ftp_client.h"

#include "platform/files.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QUrl>

#include <curl/curl.h>

namespace tambu {
namespace {

constexpr qint64 largestFile = 16 << 20;
constexpr int pollMilliseconds = 50;

int errorCode(CURLcode result)
{
    return -static_cast<int>(result);
}

std::size_t readFromBuffer(char* destination, std::size_t size, std::size_t count, void* buffer)
{
    return static_cast<std::size_t>(
        static_cast<QBuffer*>(buffer)->read(destination, static_cast<qint64>(size * count)));
}

int reportWaiting(void* whileWaiting, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    (*static_cast<std::function<void()>*>(whileWaiting))();
    return 0;
}

} // namespace

/// libcurl's handles. The control connection stays open in `m_multi` from one request to the next.
class FtpClient::Connection {
public:
    bool isUsable() const { return m_multi && m_easy; }

    template <class Value>
    void set(CURLoption option, Value value)
    {
        curl_easy_setopt(m_easy.get(), option, value);
    }

    CURLcode run(const std::function<void()>& whileWaiting)
    {
        if (curl_multi_add_handle(m_multi.get(), m_easy.get()) != CURLM_OK)
            return CURLE_FAILED_INIT;
        const auto clear = qScopeGuard([this] {
            curl_multi_remove_handle(m_multi.get(), m_easy.get());
            curl_easy_reset(m_easy.get());
        });
        int running = 0;
        while (curl_multi_perform(m_multi.get(), &running) == CURLM_OK && running > 0) {
            whileWaiting();
            curl_multi_poll(m_multi.get(), nullptr, 0, pollMilliseconds, nullptr);
        }
        int queued = 0;
        const CURLMsg* outcome = curl_multi_info_read(m_multi.get(), &queued);
        return outcome ? outcome->data.result : CURLE_FAILED_INIT;
    }

private:
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> m_multi{curl_multi_init(), curl_multi_cleanup};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> m_easy{curl_easy_init(), curl_easy_cleanup};
};

/// Every request logs in and goes to the server's directory, unless the connection is there already.
struct FtpClient::Request {
    QString file = {};
    QBuffer* content = nullptr;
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
    m_connection = std::make_unique<Connection>();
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
    curl.set(CURLOPT_POSTQUOTE, commands);
    // libcurl waits for some replies without returning; only its progress callback is heard from then.
    curl.set(CURLOPT_NOPROGRESS, 0L);
    curl.set(CURLOPT_XFERINFOFUNCTION, &reportWaiting);
    curl.set(CURLOPT_XFERINFODATA, &m_whileWaiting);
    if (request.content) {
        curl.set(CURLOPT_UPLOAD, 1L);
        curl.set(CURLOPT_TRANSFERTEXT, static_cast<long>(m_ascii));
        curl.set(CURLOPT_READFUNCTION, &readFromBuffer);
        curl.set(CURLOPT_READDATA, request.content);
    } else {
        curl.set(CURLOPT_NOBODY, 1L);
    }

    const CURLcode result = curl.run(m_whileWaiting);
    if (result == CURLE_OPERATION_TIMEDOUT)
        m_silence = errorCode(result);
    return errorCode(result);
}

} // namespace tambu
