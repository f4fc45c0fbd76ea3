/*
 * Checks on a real file system that several users of one office can share an installation, and
 * that others cannot read it. Each piece of work runs in a child process that gives up root for
 * one account, and after each workstation session the group and rights of every file and directory
 * are examined. The accounts share only a supplementary group, so whatever one creates is usable
 * by the next only if the program sees to it.
 */
#include "control/run/automatic_run.h"
#include "control/run/import_lock.h"
#include "exchange/sending.h"
#include "frame/error_handler.h"
#include "frame/screens/printing.h"
#include "soundness.h"
#include "support/child_process.h"
#include "support/file_system.h"
#include "support/settlement_files.h"

#include <filesystem>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tambu::test {
namespace {

namespace fs = std::filesystem;

constexpr gid_t officeGroup = 60'000;

struct Account {
    uid_t id; ///< also that of its own group
    const char* ident;
    bool isInOffice = true;
};

constexpr Account first = {60'001, "AAA1234"};
constexpr Account second = {60'002, "BBB1234"};
constexpr Account third = {60'003, "CCC1234"};
constexpr Account outsider = {60'004, "DDD1234", false};

/// The parameter tells whether the directories pass their group on by themselves, as the installer's own do.
class Accounts : public testing::TestWithParam<bool> {
protected:
    // Hands the whole installation to the office's group. Where the parameter is false it also
    // removes the set-group-ID bit, so that new files no longer inherit that group from their
    // directory.
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "Only root can work as other users";
        if (isOnSmb(QString::fromStdString(m_base.string())))
            GTEST_SKIP() << "On SMB the server sets the rights";
        // Other users need to pass through the directory above the installation to reach it at
        // all.
        fs::permissions(m_base.parent_path(), fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
        for (const fs::path& path : everything()) {
            // An owner of -1 leaves the owner as it is and changes the group only.
            ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), officeGroup), 0);
            if (!GetParam())
                fs::permissions(path, fs::perms::set_gid, fs::perm_options::remove);
        }
    }

    ChildProcess::Ending as(Account account, const std::function<void(const Environment&)>& work) const
    {
        return ChildProcess([&] {
                   // The order is forced: after setuid the process is no longer root and could not
                   // change its groups. With a count of 0 an outsider gets no supplementary group.
                   ASSERT_EQ(::setgroups(account.isInOffice ? 1 : 0, &officeGroup), 0);
                   ASSERT_EQ(::setgid(account.id), 0);
                   ASSERT_EQ(::setuid(account.id), 0);
                   ::umask(022);
                   // The umask just set takes write access from the group, so the program itself
                   // has to grant it. The error log goes to the working directory, which is why
                   // that has to be the installation.
                   const WorkingDirectory forTheErrorLog(installation.path());
                   Environment environment = testEnvironment();
                   environment.loginName = account.ident;
                   work(environment);
               })
            .wait();
    }

    void workAs(Account account, Edition edition, const std::function<void(Workstation&)>& work) const
    {
        const auto startAndWork = [&](const Environment& environment) {
            Workstation user(installation, edition, environment);
            work(user);
        };
        // Only a failure counts, because some of the work kills its own process on purpose.
        EXPECT_NE(as(account, startAndWork), ChildProcess::Ending::Failed) << account.ident;
        expectOpenToTheGroupAlone();
    }

    void expectOpenToTheGroupAlone() const
    {
        for (const fs::path& path : everything()) {
            struct stat status = {};
            ASSERT_EQ(::stat(path.c_str(), &status), 0);
            EXPECT_EQ(status.st_gid, officeGroup) << path;
            // The mask leaves out the set-group-ID bit, which differs between the two runs.
            EXPECT_EQ(status.st_mode & 0777, S_ISDIR(status.st_mode) ? 0770U : 0660U) << path;
        }
    }

    const Installation installation;

private:
    std::vector<fs::path> everything() const
    {
        std::vector<fs::path> paths(fs::recursive_directory_iterator(m_base), {});
        // The iterator yields only what is inside the base directory, not the directory itself.
        paths.push_back(m_base);
        return paths;
    }

    // Has to stay below installation, from which it is initialised.
    fs::path m_base = installation.path().toStdString();
};

INSTANTIATE_TEST_SUITE_P(Directories, Accounts, testing::Bool(),
                         [](const auto& instance) { return instance.param ? "OfTheInstaller" : "MadeByHand"; });

// One user dies in the middle of a write, the next recovers, a damaged database is repaired, and
// then three accounts in turn go through import, sending, printing, logging and reindexing.
TEST_P(Accounts, WhatOneLeavesTheNextCanUse)
{
    workAs(first, Edition::LocalOffice, [](Workstation& user) {
        const auto lock = enerett(user.goApp);
        dieWhileWriting(user.db(), "UPDATE oppsett SET tknavn = ''");
    });
    ASSERT_THAT(installation.files("data"), testing::IsSupersetOf({"AAA1234i.les", "TAMBU.db-journal"}));
    workAs(second, Edition::LocalOffice, [](Workstation& user) {
        // The old name shows that the dead user's half-finished change was rolled back from the
        // journal, and the lock left behind does not hold up the next user.
        EXPECT_EQ(readOppsett(user.db()).tknavn, "Vest");
        EXPECT_TRUE(enerett(user.goApp));
    });

    // One byte too many makes the database file's size wrong, which the next start has to notice
    // and repair.
    fs::resize_file(installation.path("data/TAMBU.db").toStdString(), installation.read("data/TAMBU.db").size() + 1);
    const auto repair = [&](const Environment& environment) {
        ScriptedUi ui;
        ui.answers = {true};
        TAMBUApp(Edition::Workshop, ui, environment).Init(installation.iniPath());
        EXPECT_THAT(ui.shown.last(), HasText("har korrigert tabell"));
    };
    EXPECT_EQ(as(first, repair), ChildProcess::Ending::Succeeded);

    ASSERT_TRUE(QDir(installation.path()).rmdir("utskrift")) << "the first print makes it again";
    int id = 0;
    for (const Account account : {first, second, third}) {
        ++id;
        // The invoices start at 10, 20 and 30, so no account brings in numbers that another has
        // used.
        installation.write("inn/a.txt", bytesOf(fileOfInvoices(10 * id, 2)));
        workAs(account, Edition::Workshop, [&](Workstation& user) {
            user.ui.answers = {true};
            tamb4200(user.goApp, {});
            // Counts on the imports giving the settlements the ids 1, 2 and 3 in turn.
            EXPECT_EQ(sendSettlements(user.goApp, {id}, {"SERTIFIKAT", "hemmelig"}, {}), 1);
            EXPECT_TRUE(printToNewPdf({.layout = "test"}, user.goApp).made);
            writeErrorLog(user.goApp, Failure(errorNumber::unknown, account.ident));
            user.goApp.Reindekser();
            EXPECT_EQ(user.ui.shown.last(), "Databasene er nå reindeksert");
        });
        // Each account must be able to add to a log that another one created.
        EXPECT_THAT(QString(installation.read("feillogg.txt")), HasText(account.ident));
    }

    const auto pry = [&](const Environment&) { EXPECT_FALSE(QFile(installation.iniPath()).open(QIODevice::ReadOnly)); };
    EXPECT_EQ(as(outsider, pry), ChildProcess::Ending::Succeeded);
}

} // namespace
} // namespace tambu::test
