// usage: random_hand BASE EDITION SEED STEPS
// The program under a random hand, started again whenever the hand has ended it. RandomHands runs this in a process of
// its own, so that a crash or a hang can be told with the steps that led to it.

#include "admin/screens/text_viewer.h"
#include "exchange/screens/approval_selection.h"
#include "frame/error_handler.h"
#include "invoices/screens/person_search_screen.h"
#include "random_hand.h"
#include "running_program.h"

#include <QApplication>

namespace tambu::test {
namespace {

void addScreensThatNoMenuOpens(RunningProgram& program)
{
    QMenu* menu = program.window().menuBar()->actions().last()->menu()->addMenu("Andre");
    const auto add = [&](const QString& caption, const std::function<void(TAMBUApp&)>& open) {
        menu->addAction(caption, [&goApp = program.app(), open] { attempt(goApp, [&] { open(goApp); }); });
    };
    add("Person", [](TAMBUApp& goApp) { tamb3020(goApp, "0141"); });
    add("Tekst", [](TAMBUApp& goApp) { tamb6510(goApp, "En tekst"); });
    if (!program.app().isWorkshop())
        add("Godkjenning", tamb4320);
}

void runProgram(const QString& base, Edition edition, unsigned variant)
{
    Environment environment = testEnvironment();
    environment.programFile = base + "/program";
    // At a local office, an ident of no region is asked for one, and may only read.
    if (variant % 5 == 0)
        environment.loginName = "GJEST";
    RunningProgram program(edition, environment);
    if (!program.start(base + "/TAMBU.ini"))
        return;
    // Half the menu needs a current settlement.
    if (const int id = static_cast<int>(variant % 8); findOppgjoer(program.app().db(), id))
        program.app().SettCurr(id);
    addScreensThatNoMenuOpens(program);
    QApplication::exec();
}

} // namespace
} // namespace tambu::test

int main(int argc, char** argv)
{
    using namespace tambu;
    const QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 5)
        return EXIT_FAILURE;

    const unsigned seed = arguments[3].toUInt();
    test::RandomHand hand(arguments[1], seed, arguments[4].toInt());
    for (unsigned variant = seed; hand.hasStepsLeft(); ++variant)
        test::runProgram(arguments[1], static_cast<Edition>(arguments[2].toInt()), variant);
    return EXIT_SUCCESS;
}
