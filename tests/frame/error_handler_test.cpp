/*
 * Provokes failures inside attempt and checks what each answer of the user leads to: a new run, a
 * skipped operation or an unwinding of the program. The fixture's save fails for as long as a
 * table is missing, so a test decides by creating it whether a retry can succeed. What was stored,
 * shown and logged afterwards tells whether the transaction was undone.
 */
#include "frame/error_handler.h"

#include "support/workstation.h"

namespace tambu::test {
namespace {

using testing::ElementsAre;

struct ErrorHandler : testing::Test {
    /// Two writes, of which the second fails until the table `later` exists, and then the success message.
    bool save()
    {
        return attempt(user.goApp, [&] {
            user.db().transaction([&] {
                user.db().insert(Kommune{"0000", "HEMMELIG"});
                user.db().execute("INSERT INTO later VALUES (?)", "HEMMELIG");
            });
            // Stands after the transaction, since a message inside an open one throws, and since
            // it must not be reached when a write has failed.
            user.ui.message("lagret");
        });
    }

    int stored() const { return user.db().value<int>("SELECT count(*) FROM kommune WHERE kommunenr = '0000'"); }

    Installation installation;
    Workstation user{installation, Edition::Workshop};
};

TEST_F(ErrorHandler, RetryRunsTheWholeTransactionAgain)
{
    user.ui.errorChoices = {ErrorChoice::Retry};
    // Creates the missing table at a progress report, so that a later run gets past the second
    // insert. A count of 1 then shows that the first run left no row behind.
    user.ui.onProgress = [&](const QString&) { user.db().execute("CREATE TABLE later (x)"); };
    EXPECT_TRUE(save());
    EXPECT_EQ(stored(), 1);
    EXPECT_THAT(user.ui.shown, ElementsAre("lagret"));
}

TEST_F(ErrorHandler, IgnoreLeavesItUndoneWithoutASuccessMessageAndLogsNoValues)
{
    user.ui.errorChoices = {ErrorChoice::Ignore};
    user.goApp.activeScreen = "TAMB4000";
    EXPECT_FALSE(save());
    EXPECT_EQ(stored(), 0);
    EXPECT_THAT(user.ui.shown, ElementsAre());

    const QString log = installation.read("feillogg.txt");
    // The log line has fixed columns: the time fills the first 20 characters, the routine starts
    // at 20 and the screen at 73.
    EXPECT_EQ(log.left(20), "14.03.2025 10:30:00 ");
    EXPECT_EQ(log.mid(20, 11), "save, Line ") << "the routine, and not the lambda inside it";
    EXPECT_EQ(log.mid(73, 11), "TAMB4000   ");
    EXPECT_TRUE(log.endsWith(" INSERT INTO later VALUES (?)\r\n"));
    // The value was bound to the placeholder, so the statement can be logged without it.
    EXPECT_FALSE(log.contains("HEMMELIG"));
}

TEST(Location, NamesTheRoutineWhateverStandsAroundIt)
{
    EXPECT_EQ(Location{"std::function<void()> t::{anonymous}::C::find(T) const [with T = int]"}.routine(), "find");
    EXPECT_EQ(Location{"t::C::find<main()::<lambda()> >(int) const::<lambda(auto:3)>::<lambda()>"}.routine(), "find");
    // A call operator or a lambda directly in a class has no name of its own, so the class stands
    // for it.
    EXPECT_EQ(Location{"void t::Reader::operator()(int)"}.routine(), "Reader");
    EXPECT_EQ(Location{"t::Chooser::<lambda()>"}.routine(), "Chooser");
}

TEST_F(ErrorHandler, AbortUnwindsPastEveryAttempt)
{
    user.ui.errorChoices = {ErrorChoice::Abort};
    // save has an attempt of its own inside this one, and the exception must pass both.
    EXPECT_THROW(attempt(user.goApp, [&] { save(); }), ProgramAborted);
    EXPECT_TRUE(user.goApp.glAvbrytSystem);
    EXPECT_EQ(stored(), 0);
}

TEST_F(ErrorHandler, ASettlementHeldByAnotherIsNotChanged)
{
    const Workstation other(installation, Edition::Workshop);
    other.goApp.locks().lockSettlement(1).keep();
    user.ui.errorChoices = {ErrorChoice::Ignore};
    // FAIL in the callback proves that the change is not even begun without the lock.
    EXPECT_THROW(changeSettlement(user.goApp, 1, [] { FAIL(); }), OperationSkipped);
    EXPECT_THAT(user.ui.errors, ElementsAre(HasText("109 ")));
}

TEST_F(ErrorHandler, NobodyIsAskedWhileATransactionIsOpen)
{
    EXPECT_THROW(user.db().transaction([&] { user.ui.message("?"); }), std::logic_error);
}

} // namespace
} // namespace tambu::test
