#pragma once

#include <QProcess>
#include <QTemporaryDir>

namespace tambu::test {

/// A real cupsd on a socket of its own, which is this process's print server for as long as it lives. Its queues,
/// "kontor" (the default) and "arkiv", take jobs and never print them.
class PrintServer {
public:
    PrintServer();
    ~PrintServer();

    /// Ends the server, which takes its socket with it, as a workstation's does when it is stopped. This process
    /// still names it.
    void stop();
    /// With the queues that it began with, and the jobs that it had for them.
    void start();

    /// Runs one of the print system's commands against it: `run("cupsreject", {"kontor"})`
    void run(const QString& command, const QStringList& arguments) const;

    /// The jobs that wait, each as its queue, title, copies and sides: "kontor Liste 1 one-sided".
    QStringList jobs() const;
    QByteArray document(int jobId) const;

private:
    QString socket() const { return m_root.filePath("socket"); }

    QTemporaryDir m_root;
    QProcess m_process;
};

} // namespace tambu::test
