#include "platform/print_queue.h"

#include "platform/files.h"
#include "support/child_process.h"
#include "support/print_server.h"

#include <QDir>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <functional>

namespace tambu::test {
namespace {

/// The print client's settings of a user whose client.conf names a server where none listens.
void nameAServerInTheUsersSettings()
{
    const QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkdir(".cups"));
    ASSERT_TRUE(saveFile(home.filePath(".cups/client.conf"), "# the office's\nServerName localhost:1\n"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("CUPS_SERVERROOT", home.filePath("nothing").toUtf8());
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    EXPECT_TRUE(printServerIsInUse());
}

// Prints become files only where no print system is set up, or its server has no queue; a server that cannot be
// reached fails them instead.
TEST(PrintSystem, TheServerIsInUseWhereTheWorkstationIsSetUpToPrint)
{
    const struct {
        const char* workstation;
        std::function<void(PrintServer&)> setUp;
        bool inUse;
    } workstations[] = {
        {"whose server has queues", [](PrintServer&) {}, true},
        {"whose server is stopped", [](PrintServer& server) { server.stop(); }, true},
        {"whose server has no queue",
         [](PrintServer& server) {
             server.run("lpadmin", {"-x", "kontor"});
             server.run("lpadmin", {"-x", "arkiv"});
         },
         false},
        {"whose server is named /dev/null", [](PrintServer&) { cupsSetServer("/dev/null"); }, false},
    };
    for (const auto& [workstation, setUp, inUse] : workstations) {
        SCOPED_TRACE(workstation);
        PrintServer server;
        setUp(server);
        EXPECT_EQ(printServerIsInUse(), inUse);
    }
    // libcups falls back on the same name when nothing names a server.
    ChildProcess user(nameAServerInTheUsersSettings);
    EXPECT_TRUE(user.succeeded()) << "a server named by the user's client.conf";
}

} // namespace
} // namespace tambu::test
