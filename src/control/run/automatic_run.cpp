/*
 * Starts the runs that read waiting settlement files, and leaves the work on them to utfoerktrl. A
 * run takes either the whole input directory, a diskette or the files that the user picks. Before
 * it starts, the directory must be readable, and a local office must hold the import lock, which
 * lasts until the function returns or lets it go.
 */
#include "control/run/automatic_run.h"

#include "control/run/import_lock.h"
#include "frame/app.h"
#include "frame/logs.h"
#include "platform/files.h"

#include <QScopeGuard>

namespace tambu {
namespace {

// The run looks for this key between two settlements, so the one in hand is finished first.
constexpr auto howToStop = "Trykk SKIFT-F3 for å avslutte etter nåværende oppgjør";

// The question is put only when Esc has been pressed.
bool userAborts(Ui& ui)
{
    return ui.escapePressed()
        && ui.messageBox({.text = "Vil du avbryte innlesing av oppgjør?", .buttons = MessageBox::Buttons::YesNo});
}

/// Tells the user when it is not.
bool inputIsReadable(TAMBUApp& goApp)
{
    const bool readable = isReadableDirectory(goApp.DirInn);
    if (!readable)
        goApp.ui().okmeld("Disk/katalog for innlesing av oppgjør er ikke", "lesbar: " + goApp.DirInn);
    return readable;
}

/// False when no file was taken up.
bool readInputDirectory(TAMBUApp& goApp, const RunHooks& hooks)
{
    const StatusWindow status(goApp.ui(), {"Automatisk innlesing av oppgjør.", howToStop});
    // Keys pressed before the run must not count as a wish to stop it.
    goApp.ui().discardKeys();
    const std::vector<WaitingFile> files = listfiler(goApp);
    // Without new files the run is still needed when earlier readings wait to be finished.
    if (userAborts(goApp.ui()) || (files.empty() && !hasUnfinishedReadings(goApp)))
        return false;
    // The run stands first so that it is carried out in any case. Files that were listed but gave
    // no rows, such as those another workstation took, still count as found.
    return utfoerktrl(goApp, hooks, files) || !files.empty();
}

std::vector<WaitingFile> listUnreadFiles(TAMBUApp& goApp)
{
    const WaitText wait(goApp.ui(), "Vent litt, henter oversikt over oppgjør...");
    return listfiler(goApp);
}

} // namespace

void tamb4200(TAMBUApp& goApp, const RunHooks& hooks)
{
    Ui& ui = goApp.ui();
    // Declared outside the test so that the lock outlives it and covers the whole run.
    std::unique_ptr<ImportLock> importLock;
    if (goApp.isLocalOffice()) {
        importLock = enerett(goApp);
        if (!importLock)
            return;
        ui.printerSetup();
    }
    loggbruk(goApp, "PTAMBU4200");
    const QStringList question = {"PCen settes nå til automatisk å lese inn", "alle oppgjør på katalog " + goApp.DirInn,
                                  "Vil du fortsette?"};
    if (!ui.okspm({question, "Ja", "Nei"}))
        return;

    if (goApp.isLocalOffice() && !listFiles(goApp.DirUtOk).empty()) {
        // The second pass takes what the first left behind.
        uploadReceipts(goApp, hooks);
        uploadReceipts(goApp, hooks);
    }
    if (!inputIsReadable(goApp))
        return;
    if (!readInputDirectory(goApp, hooks)) {
        // Let go before the message, which would otherwise keep other users out while it stands on
        // the screen.
        importLock.reset();
        ui.okmeld("Finner ingen nye oppgjørsfiler");
    }
}

void runFromDiskette(TAMBUApp& goApp, const RunHooks& hooks)
{
    const QString usualDirectory = std::exchange(goApp.DirInn, "A:");
    // Puts the directory back on every way out, also by an exception. During the run the
    // directory's name is what marks it as one from a diskette.
    const auto putBack = qScopeGuard([&] { goApp.DirInn = usualDirectory; });
    tamb4200(goApp, hooks);
}

void visliste(TAMBUApp& goApp, const RunHooks& hooks)
{
    Ui& ui = goApp.ui();
    if (!inputIsReadable(goApp))
        return;
    const std::vector<WaitingFile> inntab2 = listUnreadFiles(goApp);
    if (inntab2.empty()) {
        ui.okmeld("Det er ingen oppgjør som ligger klar for innlesing");
        return;
    }
    std::vector<WaitingFile> chosen = hooks.tamb4220(goApp, inntab2);
    if (chosen.empty())
        return;
    std::ranges::sort(chosen, {}, [](const WaitingFile& file) { return shownPath(file.name); });

    // The lock is taken only after the choice, so nobody is kept out while the user looks at the
    // list. Files that have gone in the meantime are passed over by the run.
    const auto importLock = enerett(goApp);
    if (!importLock)
        return;
    ui.printerSetup();
    const StatusWindow status(ui, {"Innlesing av utvalgte oppgjør.", howToStop});
    ui.discardKeys();
    if (!userAborts(ui))
        utfoerktrl(goApp, hooks, chosen);
    // An attempt to close the main window during this run has no effect.
    ui.discardKeys();
}

} // namespace tambu
