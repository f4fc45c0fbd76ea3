#pragma once

#include "frame/blmapp.h"

#include <QProcess>
#include <QTemporaryDir>

namespace tambu::test {

/// A real FTP server on loopback with one user and one directory. It ends with this object, or with the test program.
/// Like any Unix server it stores a file sent in ASCII mode with bare line feeds.
class FtpServer {
public:
    /// `FtpServer server({"refuse STOR 23400002.tmp", "ignore RNTO 23400003.txt", "slow STOR 0.4"})`
    explicit FtpServer(const QStringList& faults = {});
    ~FtpServer();

    /// Gives a workstation the FTP settings for this server.
    void serve(blmapp& goApp) const;

    /// The names of the files in its directory.
    QStringList files() const;
    QByteArray read(const QString& name) const;
    /// Leaves a file in its directory, as an upload would have.
    void put(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_root;
    QProcess m_process;
    QString m_port;
};

} // namespace tambu::test
