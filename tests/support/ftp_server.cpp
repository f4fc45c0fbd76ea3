/*
 * Runs an FTP server script as a child process over a temporary directory, which tests read and
 * fill through the file system rather than by FTP. The constructor waits until the script has
 * printed its port, which serve() needs.
 */
#include "support/ftp_server.h"

#include "platform/files.h"

#include <QDir>

namespace tambu::test {
namespace {

const QString user = "kontor";
const QString password = "test:p@ssord";
const QString directory = "edi/nye kvitteringer";

} // namespace

FtpServer::FtpServer(const QStringList& faults)
{
    QDir(m_root.path()).mkpath(directory);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system's own Python, which is the one that sees the system's packages.
    m_process.start("/usr/bin/python3", QStringList{TAMBU_FTP_SERVER_SCRIPT, m_root.path(), user, password} + faults);
    // waitForReadyRead() gives up when the process ends or stays silent for 30 seconds, so a
    // failed start ends here too.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead())
            throw std::runtime_error("The FTP server did not start; it needs python3-pyftpdlib");
    }
    m_port = m_process.readLine().trimmed();
}

FtpServer::~FtpServer()
{
    // Gives the script end-of-file on its standard input, then waits for it to finish before
    // m_root removes the directory.
    m_process.closeWriteChannel();
    m_process.waitForFinished();
}

void FtpServer::serve(blmapp& goApp) const
{
    goApp.gcFTPServer = "127.0.0.1:" + m_port;
    goApp.gcFTPUser = user;
    goApp.gcFTPPassword = password;
    goApp.gcFTPDirectory = directory;
}

QStringList FtpServer::files() const
{
    return QDir(m_root.filePath(directory)).entryList(QDir::Files, QDir::Name);
}

QByteArray FtpServer::read(const QString& name) const
{
    // value() throws when readFile() returns nothing.
    return readFile(joinPath(m_root.filePath(directory), name), 1 << 20).value();
}

void FtpServer::put(const QString& name, const QByteArray& bytes) const
{
    if (!saveFile(joinPath(m_root.filePath(directory), name), bytes))
        throw std::runtime_error("The FTP server's directory cannot be written");
}

} // namespace tambu::test
