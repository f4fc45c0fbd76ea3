/*
 * Runs a cupsd whose settings, queues, spool and socket lie in one temporary directory, and points
 * the CUPS library at that socket. Code under test then prints as usual, and the test reads the
 * result back: jobs() asks the server, while document() opens the spool file itself. The directory
 * outlives a stop(), which is how start() finds the earlier jobs again.
 */
#include "support/print_server.h"

#include "platform/files.h"
#include "support/child_process.h"

#include <QDir>
#include <QStandardPaths>

#include <cups/cups.h>

#include <csignal>

#include <sys/prctl.h>

namespace tambu::test {
namespace {

// The socket is the one address it listens on, so no network port is taken. JobPrivateValues none
// lets jobs() read titles, which cupsd by default hides from other users.
const QString serverSettings = R"(Listen %1/socket
Browsing No
WebInterface No
<Policy default>
  JobPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
)";

const QString fileSettings = R"(ServerRoot %1
StateDir %1/state
CacheDir %1/cache
RequestRoot %1/spool
TempDir %1/spool/tmp
ErrorLog %1/errors
AccessLog %1/access
PageLog %1/pages
Printcap %1/printcap
)";

// A stopped queue that accepts jobs holds them as active, which is the state that jobs() asks for.
const QString queues = R"(<DefaultPrinter kontor>
DeviceURI file:///dev/null
State Stopped
Accepting Yes
</DefaultPrinter>
<Printer arkiv>
DeviceURI file:///dev/null
State Stopped
Accepting Yes
</Printer>
)";

/// A printer that takes PDF as it is, on one side of A4 or on both.
const QString description = R"(*PPD-Adobe: "4.3"
*LanguageEncoding: ISOLatin1
*NickName: "Test"
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: ""
*CloseUI: *PageSize
*ImageableArea A4: "0 0 595 842"
*PaperDimension A4: "595 842"
*OpenUI *Duplex: PickOne
*DefaultDuplex: None
*Duplex None: ""
*Duplex DuplexNoTumble: ""
*Duplex DuplexTumble: ""
*CloseUI: *Duplex
)";

// Searches these two directories rather than PATH, which for an ordinary user often lacks
// /usr/sbin.
QString programNamed(const QString& name)
{
    const QString path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin"});
    if (path.isEmpty())
        throw std::runtime_error(name.toStdString() + " is missing; it needs cups-daemon and cups-client");
    return path;
}

} // namespace

PrintServer::PrintServer()
{
    for (const char* directory : {"ppd", "state", "cache", "spool/tmp"})
        QDir(m_root.path()).mkpath(directory);
    // Not even a test that crashes leaves a server behind.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    start();
    // The library keeps this setting for each thread, so jobs() belongs on the thread that made
    // the object.
    cupsSetServer(qPrintable(socket()));
}

void PrintServer::stop()
{
    // An orderly end lets cupsd remove its socket. One left behind would make the next start()
    // believe that the new server was ready.
    m_process.terminate();
    if (!m_process.waitForFinished() || QFile::exists(socket()))
        throw std::runtime_error("The print server did not stop");
}

void PrintServer::start()
{
    const std::pair<QString, QString> files[] = {
        {"cupsd.conf", serverSettings.arg(m_root.path())},
        {"cups-files.conf", fileSettings.arg(m_root.path())},
        {"printers.conf", queues},
        {"ppd/kontor.ppd", description},
        {"ppd/arkiv.ppd", description},
    };
    for (const auto& [name, text] : files)
        std::ignore = saveFile(m_root.filePath(name), text.toUtf8());
    // With -f cupsd stays in the foreground, so that m_process is the server itself and not a
    // parent that ends at once.
    m_process.start(programNamed("cupsd"),
                    {"-f", "-c", m_root.filePath("cupsd.conf"), "-s", m_root.filePath("cups-files.conf")});
    // The socket's appearance means ready. waitForFinished(0) ends the wait early if cupsd dies,
    // and the state then tells the two outcomes apart.
    if (!eventually([&] { return QFile::exists(socket()) || m_process.waitForFinished(0); })
        || m_process.state() == QProcess::NotRunning)
        throw std::runtime_error("The print server did not start");
}

PrintServer::~PrintServer()
{
    // Back to the server of the environment, which main() sets to /dev/null, so that later tests
    // do not reach for a socket that is gone.
    cupsSetServer(qgetenv("CUPS_SERVER").constData());
    m_process.kill();
    m_process.waitForFinished();
}

void PrintServer::run(const QString& command, const QStringList& arguments) const
{
    // The command is a process of its own, which cupsSetServer() does not reach, so it is told the
    // socket.
    if (QProcess::execute(programNamed(command), QStringList{"-h", socket()} + arguments) != 0)
        throw std::runtime_error(command.toStdString() + " failed");
}

QStringList PrintServer::jobs() const
{
    cups_job_t* waiting = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &waiting, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
    QStringList lines;
    // A failed query gives a negative count, which is read as no jobs.
    for (const cups_job_t& job : std::span(waiting, static_cast<std::size_t>(std::max(count, 0)))) {
        // cups_job_t holds neither copies nor sides, so each job is asked for them.
        // cupsDoRequest() frees the request, which leaves the answer to delete.
        ipp_t* const request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddStringf(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, "ipp://localhost/jobs/%d", job.id);
        ipp_t* const answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        const auto attribute = [&](const char* name) { return ippFindAttribute(answer, name, IPP_TAG_ZERO); };
        lines << QStringList{job.dest, job.title, QString::number(ippGetInteger(attribute("copies"), 0)),
                             ippGetString(attribute("sides"), 0, nullptr)}
                     .join(u' ');
        ippDelete(answer);
    }
    cupsFreeJobs(count, waiting);
    return lines;
}

QByteArray PrintServer::document(int jobId) const
{
    // Job 12 has its first document in spool/d00012-001. When it cannot be read, the result is
    // empty.
    return readFile(m_root.filePath(QString::asprintf("spool/d%05d-001", jobId)), 1 << 24).value_or(QByteArray());
}

} // namespace tambu::test
