/*
 * Packs and reindexes the database files of the data directory one by one, while no other program
 * has the database open. The program's own tables are closed and its locks given up first, and the
 * tables are opened again afterwards. A failure in one file is shown and the next file is tried; a
 * failure that concerns the whole directory goes to attempt(). The outcome decides the closing
 * message and whether the date is stored.
 */
#include "database/database_alone.h"
#include "frame/app.h"
#include "frame/error_handler.h"
#include "frame/logs.h"
#include "platform/files.h"
#include "platform/text.h"

namespace tambu {
namespace {

void feilrein(Ui& ui, const Failure& failure, const QString& fileName)
{
    QString text;
    switch (failure.number()) {
    case errorNumber::fileInUse:
        text = "Det finnes en annen bruker på denne database, " + fileName + "\rKan ikke reindeksere.";
        break;
    case errorNumber::accessDenied:
        text = "Får ikke tilgang til å oppdatere database, " + fileName + "\rKan ikke reindeksere.";
        break;
    default:
        text = "Kan ikke reindeksere denne database. " + fileName + "\rVennligst sjekk installasjon.";
    }
    ui.message(text + "\rFeilnr: " + rightAligned(failure.number(), 4) + u' ' + failure.message());
}

/// False when the user has been told of a failure.
bool packAndReindex(TAMBUApp& goApp, const QString& fileName)
{
    // Turns a Failure into a message and false, so that the caller can go on. Other exceptions
    // pass through.
    const auto succeeds = [&](const auto& work) {
        try {
            work();
            return true;
        } catch (const Failure& failure) {
            feilrein(goApp.ui(), failure, fileName);
            return false;
        }
    };

    // Declared outside the lambda because the opened file is needed by the two steps after it.
    std::optional<Store> file;
    const auto openAlone = [&] {
        file.emplace(joinPath(goApp.DirData, fileName), Store::Access::ReadWrite, goApp.environment().lockWait);
        // Only a write shows that the file is ours to change; this one leaves it as it is.
        file->execute("PRAGMA user_version = " + std::to_string(file->value<int>("PRAGMA user_version")));
    };
    if (!succeeds(openAlone))
        return false;
    // SQLite refuses VACUUM inside a transaction.
    const bool packed = succeeds([&] { file->executeAlone("VACUUM"); });
    // The call stands before `&&`, so the indexes are rebuilt even when packing failed; the result
    // is true only if both succeeded.
    return succeeds([&] { file->executeAlone("REINDEX"); }) && packed;
}

enum class Outcome { NotAlone, SomeFailed, AllReindexed };

Outcome reindexDataDirectory(TAMBUApp& goApp)
{
    // Lives until the function returns, so sole use covers the whole loop.
    const DatabaseAlone alone(goApp.locks());
    if (!alone)
        return Outcome::NotAlone;
    if (!isReadableDirectory(goApp.DirData))
        throw Failure(errorNumber::accessDenied, "Klarer ikke lese fra " + goApp.DirData);

    Ui& ui = goApp.ui();
    const std::vector<FileEntry> files = listFiles(goApp.DirData, "*.db");
    const ProgressWindow progress(ui,
                                  "Reindekserer " + QString::number(files.size()) + " databaser. Vennligst vent...");
    Outcome outcome = Outcome::AllReindexed;
    std::size_t done = 0;
    for (const FileEntry& file : files) {
        // Files whose names begin with "20" are passed over but still counted, so the progress
        // reaches 100.
        const bool isHistory = file.name.startsWith(u"20");
        if (!isHistory) {
            ui.thermDetail("Reindekserer nå " + file.name + "...");
            if (!packAndReindex(goApp, file.name))
                outcome = Outcome::SomeFailed;
        }
        // Multiplying before dividing keeps the integer result useful: 3 of 8 files give 37, not
        // 0. With no files the loop never runs, so nothing is divided by zero.
        ui.thermupd(static_cast<int>(100 * ++done / files.size()));
    }
    return outcome;
}

} // namespace

void TAMBUApp::Reindekser(bool skipMessages)
{
    // Must come before the tables are closed, since loggbruk() writes nothing after that.
    loggbruk(*this, "PREINDEKSER");
    closeDatabase();
    // Gives back locks that were kept beyond their scope, before sole use is requested.
    locks().releaseAll();
    // Stays empty when the user ignores a failure; the method then ends after the tables are open
    // again, without storing a date.
    std::optional<Outcome> outcome;
    // The tables must be opened again also after a failure that the user ignores.
    attempt(*this, [&] { outcome = reindexDataDirectory(*this); });
    if (outcome == Outcome::NotAlone && !skipMessages)
        m_ui.message("Du må være eneste bruker for å kunne reindeksere\rDu får derfor ikke reindeksert nå");
    Aapnetab();
    if (!outcome || outcome == Outcome::NotAlone)
        return;

    // Needs the tables that Aapnetab() has just opened. The date is stored even if some files
    // failed; only the message below requires that all succeeded.
    changeSettings(*this, [this] { db().execute("UPDATE oppsett SET datoreindex = ?", today()); });
    if (outcome == Outcome::AllReindexed && !skipMessages)
        m_ui.message("Databasene er nå reindeksert");
}

} // namespace tambu
