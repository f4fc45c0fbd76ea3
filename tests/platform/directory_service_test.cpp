#include "platform/directory_service.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ldap.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace tambu {

namespace {

// The ldif back end is built into slapd, so no module has to be found. The two attributes that only Active Directory
// has are declared here; the first access rule makes an entry that can be found by name but not read.
const char* const configuration = R"(
include /etc/ldap/schema/core.schema
attributetype ( 1.2.840.113556.1.4.221 NAME 'sAMAccountName' EQUALITY caseIgnoreMatch
    SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 )
attributetype ( 1.3.6.1.4.1.32473.1 NAME 'memberOf' SYNTAX 1.3.6.1.4.1.1466.115.121.1.12 )
objectclass ( 2.999.1 NAME 'testUser' STRUCTURAL MUST cn MAY ( uid $ sAMAccountName $ street $ memberOf ) )
pidfile "%1/slapd.pid"
database ldif
suffix "o=test"
directory "%1"
access to dn.exact="cn=SKJULT,o=test" attrs=objectClass by * none
access to * by * read
)";

const char* const entries = R"(dn: o=test
objectClass: organization
o: test

dn: cn=TESTPERSON ÉN,o=test
objectClass: testUser
cn: TESTPERSON ÉN
sAMAccountName: tpå1
streetAddress: 2320 Øst
memberOf: cn=0000-GA-Tambu_Skriv,o=test
memberOf: cn=Alle,o=test

dn: cn=TESTPERSON TO,o=test
objectClass: testUser
cn: TESTPERSON TO
uid: to(*)\
streetAddress: 234

dn: cn=UTEN ADRESSE,o=test
objectClass: testUser
cn: UTEN ADRESSE
uid: utenadresse
memberOf: cn=Alle,o=test

dn: cn=SKJULT,o=test
objectClass: testUser
cn: SKJULT
uid: skjult
streetAddress: 231

dn: cn=NAVNEBROR EN,o=test
objectClass: testUser
cn: NAVNEBROR EN
uid: dobbel
streetAddress: 231

dn: cn=NAVNEBROR TO,o=test
objectClass: testUser
cn: NAVNEBROR TO
sAMAccountName: dobbel
streetAddress: 236
)";

/// A TCP socket that holds a free loopback port for as long as it lives.
class LoopbackSocket {
public:
    LoopbackSocket()
    {
        socklen_t size = sizeof m_address;
        EXPECT_EQ(::bind(m_socket, address(), size), 0);
        EXPECT_EQ(::getsockname(m_socket, address(), &size), 0);
    }
    ~LoopbackSocket() { ::close(m_socket); }
    Q_DISABLE_COPY_MOVE(LoopbackSocket)

    quint16 port() const { return ntohs(m_address.sin_port); }

    /// The kernel completes the connections; nobody reads from them.
    bool listen() { return ::listen(m_socket, 8) == 0; }

    bool connectTo(quint16 otherPort)
    {
        sockaddr_in other = m_address;
        other.sin_port = htons(otherPort);
        return ::connect(m_socket, reinterpret_cast<sockaddr*>(&other), sizeof other) == 0;
    }

private:
    sockaddr* address() { return reinterpret_cast<sockaddr*>(&m_address); }

    int m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in m_address = {AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
};

QString loopbackUri(quint16 port, const QString& scheme = "ldap")
{
    return QString("%1://127.0.0.1:%2").arg(scheme).arg(port);
}

/// One of libldap's process-wide defaults, put back afterwards. The environment is read into these only once, so
/// setting `LDAPURI` would work for the first test of a process alone.
class LdapDefault {
public:
    explicit LdapDefault(int option)
        : m_option(option)
    {
        ldap_get_option(nullptr, m_option, &m_before);
    }
    ~LdapDefault()
    {
        ldap_set_option(nullptr, m_option, m_before);
        ldap_memfree(m_before);
    }
    Q_DISABLE_COPY_MOVE(LdapDefault)

    void set(const QString& value) { EXPECT_EQ(ldap_set_option(nullptr, m_option, qPrintable(value)), 0); }

private:
    int m_option;
    char* m_before = nullptr;
};

class DirectoryService : public testing::Test {
protected:
    // A developer's own ticket would send the bind to a real Kerberos server.
    void SetUp() override { qputenv("KRB5CCNAME", "MEMORY:empty"); }

    void TearDown() override
    {
        stopServer();
        if (m_ticketCache.isNull())
            qunsetenv("KRB5CCNAME");
        else
            qputenv("KRB5CCNAME", m_ticketCache);
    }

    void useServer(const QString& uri)
    {
        m_uri.set(uri);
        m_base.set("o=test");
    }

    void startServer()
    {
        QString program = QStandardPaths::findExecutable("slapd");
        if (program.isEmpty())
            program = QStandardPaths::findExecutable("slapd", {"/usr/sbin"});
        ASSERT_FALSE(program.isEmpty()) << "slapd is not installed";
        ASSERT_TRUE(m_directory.isValid());

        const QString settings = write("slapd.conf", QString(configuration).arg(m_directory.path()).toUtf8());
        ASSERT_EQ(QProcess::execute(program, {"-T", "add", "-f", settings, "-l", write("entries", entries)}), 0);

        // Not even a test that crashes leaves a server behind.
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // Another process may take the port before slapd does.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const quint16 port = LoopbackSocket().port();
            m_server.start(program, {"-d", "none", "-f", settings, "-h", loopbackUri(port)});
            if (serverListensOn(port)) {
                useServer(loopbackUri(port));
                return;
            }
            stopServer();
        }
        FAIL() << "slapd did not start: " << m_server.readAllStandardError().toStdString();
    }

private:
    QString write(const QString& name, const QByteArray& content)
    {
        QFile file(m_directory.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return file.fileName();
    }

    bool serverListensOn(quint16 port)
    {
        // slapd writes its process id once the port is its own, and listens a little later.
        for (const QDeadlineTimer deadline(10'000); !deadline.hasExpired();) {
            if (m_server.waitForFinished(10) || m_server.state() == QProcess::NotRunning)
                return false;
            if (QFile::exists(m_directory.filePath("slapd.pid")) && LoopbackSocket().connectTo(port))
                return true;
        }
        return false;
    }

    void stopServer()
    {
        m_server.kill();
        m_server.waitForFinished();
    }

    const QByteArray m_ticketCache = qgetenv("KRB5CCNAME");
    LdapDefault m_uri = LdapDefault(LDAP_OPT_URI);
    LdapDefault m_base = LdapDefault(LDAP_OPT_DEFBASE);
    QTemporaryDir m_directory;
    QProcess m_server;
};

struct LookUpCase {
    const char* what;
    QString loginName;
    DirectoryUser expected;
};

TEST_F(DirectoryService, TellsWhatItFoundAndWhereItStopped)
{
    const DirectoryUser nobody = {1, "", "", {}};
    const LookUpCase cases[] = {
        {"by account name",
         "TPå1",
         {0, "cn=TESTPERSON ÉN,o=test", "2320 Øst", {"cn=0000-GA-Tambu_Skriv,o=test", "cn=Alle,o=test"}}},
        {"by a uid full of filter signs", "to(*)\\", {0, "cn=TESTPERSON TO,o=test", "234", {}}},
        {"no address", "utenadresse", {3, "cn=UTEN ADRESSE,o=test", "", {"cn=Alle,o=test"}}},
        {"unreadable entry", "skjult", {2, "cn=SKJULT,o=test", "", {}}},
        {"unknown", "ukjent", nobody},
        {"empty name", "", nobody},
        {"two hits", "dobbel", nobody},
        {"wildcard", "uten*", nobody},
        {"a filter of its own", "x)(cn=TESTPERSON TO", nobody},
    };

    ASSERT_NO_FATAL_FAILURE(startServer());
    for (const auto& [what, loginName, expected] : cases) {
        SCOPED_TRACE(what);
        const DirectoryUser user = lookUpDirectoryUser(loginName);
        EXPECT_EQ(user.failedStep, expected.failedStep);
        EXPECT_EQ(user.distinguishedName.toStdString(), expected.distinguishedName.toStdString());
        EXPECT_EQ(user.streetAddress.toStdString(), expected.streetAddress.toStdString());
        EXPECT_EQ(user.memberOf.join('|').toStdString(), expected.memberOf.join('|').toStdString());
    }
}

TEST_F(DirectoryService, GivesUpOnAServerThatIsDownOrSilent)
{
    const LoopbackSocket down;
    LoopbackSocket silent;
    ASSERT_TRUE(silent.listen());

    for (const QString& uri :
         {loopbackUri(down.port()), loopbackUri(silent.port()), loopbackUri(silent.port(), "ldaps")}) {
        SCOPED_TRACE(uri.toStdString());
        useServer(uri);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(lookUpDirectoryUser("utenadresse").failedStep, 1);
        EXPECT_LT(timer.elapsed(), 15'000);
    }
}

} // namespace

} // namespace tambu
