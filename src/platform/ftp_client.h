#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace tambu {

/// One visit to an FTP server, which ends with the object.
///
/// Every operation gives 0, or a negative error code: libcurl's number with a minus sign. Once the server has failed
/// to answer, the operations that follow fail at once, so that a dead server costs one wait and not one for each file.
class FtpClient {
public:
    /// What download() gives for a file that the server does not have, or will not give.
    static constexpr int missingFile = -78;

    /// No operation takes longer than `patience`, and `whileWaiting` is called again and again meanwhile, on the
    /// caller's thread. It must not throw.
    FtpClient(std::chrono::milliseconds patience, std::function<void()> whileWaiting);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    /// Must have succeeded before anything is asked of a server.
    [[nodiscard]] int start();
    /// `server` is a name or an address, with ":port" unless the port is the usual one.
    [[nodiscard]] int logIn(const QString& server, const QString& user, const QString& password);
    /// An empty directory is the one that the login leads to.
    [[nodiscard]] int setServerDirectory(const QString& directory);
    /// Files go in ASCII mode from now on, so that the server stores them with its own line ends.
    void useAsciiMode() { m_ascii = true; }
    [[nodiscard]] int setLocalDirectory(const QString& directory);
    /// Sends a file of the local directory to the server's directory, under the same name.
    [[nodiscard]] int upload(const QString& name);
    /// Fetches a file of the server's directory, as the server sends it: in ASCII mode with its own line ends.
    [[nodiscard]] int download(const QString& name, QByteArray& contents);
    /// Renames a file in the server's directory.
    [[nodiscard]] int rename(const QString& from, const QString& to);

private:
    class Connection;
    struct Request;

    int perform(const Request& request);

    std::chrono::milliseconds m_patience;
    std::function<void()> m_whileWaiting;
    std::unique_ptr<Connection> m_connection;
    QString m_server;
    QString m_user;
    QString m_password;
    QString m_serverDirectory;
    QString m_localDirectory;
    bool m_ascii = false;
    int m_silence = 0; ///< the code with which the server failed to answer
};

} // namespace tambu
