/*
 * Starts the program in each edition on one installation where a receipt waits in "utok", and
 * tells from the server's files which of them uploads it. The server's address and login reach the
 * program through the ini file.
 */
#include "running_program.h"

#include "support/ftp_server.h"

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// serve() must come first, as the ini lines are copied from the fields of goApp.
void pointAt(const FtpServer& server, const Installation& installation)
{
    Workstation station(installation, Edition::LocalOffice);
    server.serve(station.goApp);
    installation.addIniLine("ftpserver=" + station.goApp.gcFTPServer);
    installation.addIniLine("ftpbruker=" + station.goApp.gcFTPUser);
    installation.addIniLine("ftppassord=" + station.goApp.gcFTPPassword);
    installation.addIniLine("ftpkatalog=" + station.goApp.gcFTPDirectory);
}

TEST(Start, OnlyTheLocalOfficeUploadsTheWaitingReceipts)
{
    const FtpServer server;
    const Installation installation;
    pointAt(server, installation);
    installation.write("utok/23400007.tmp", "ID_\r\n");

    for (const Edition edition : {Edition::Workshop, Edition::HeadOffice})
        ASSERT_TRUE(RunningProgram(edition).start(installation.iniPath()));
    EXPECT_THAT(server.files(), IsEmpty());

    // Comes last because its upload empties "utok", and the other editions would then have had
    // nothing to leave alone.
    ASSERT_TRUE(RunningProgram(Edition::LocalOffice).start(installation.iniPath()));
    EXPECT_THAT(server.files(), ElementsAre("23400001.txt"));
    EXPECT_THAT(installation.files("utok"), IsEmpty());
}

} // namespace
} // namespace tambu::test
