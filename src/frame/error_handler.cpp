/*
 * Turns failures into a log line, a question to the user and then a retry, a skip or the end of
 * the program. logerror() returns when the user wants another try and throws for the other
 * answers, so callers simply loop around it. Inside a transaction attempt() and holdSettlement()
 * ask nothing and let the failure out to the transaction. changeSettlement() and changeSettings()
 * join a record lock to a transaction.
 */
#include "frame/error_handler.h"

#include "database/schema.h"
#include "frame/app.h"
#include "frame/repair.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/text.h"

namespace tambu {
namespace {

constexpr auto errorLogName = "feillogg.txt";
constexpr int locationWidth = 33;

QString locationText(const Failure& failure)
{
    const Location location = failure.location();
    // right() keeps the end of the text, so a long routine name loses its beginning and the line
    // number survives.
    return QString("%1, Line %2").arg(location.routine()).arg(location.line).right(locationWidth);
}

QString errorText(const Failure& failure)
{
    return QString::number(failure.number()) + u' ' + failure.message().simplified();
}

[[noreturn]] void endProgram(TAMBUApp& goApp)
{
    // Set before the throw, so that a failure met while the program is ending is logged but raises
    // no new question in logerror().
    goApp.glAvbrytSystem = true;
    throw ProgramAborted();
}

void feilmeld(TAMBUApp& goApp, const Failure& failure, const QString& table)
{
    const QStringList lines = {
        "Feilmelding: Får ikke tilgang til database \"" + table + "\".",
        "Det søkes på katalog(er): " + goApp.DirData,
        "Mulige årsaker:",
        "-En annen bruker har for tiden enerett (reindeksering e.l.): Prøv litt senere.",
        "-Du har ikke skriverettighet til filen: Snakk med dataansvarlig.",
        "-Du har ikke nettverkstilgang til server: Snakk med dataansvarlig.",
        "-Filen kan være ødelagt: Legg tilbake nattens sikkerhetskopi fra server.",
        "",
        "(Feil: " + errorText(failure) + ")",
    };
    goApp.ui().message(lines.join(u'\r') + u'\r');
}

// An empty result means success and ends the callers' loops. Other standard exceptions become a
// Failure with the caller's location, as they carry none themselves.
std::optional<Failure> failureOf(const std::function<void()>& work, Location caller)
{
    try {
        work();
        return std::nullopt;
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::exception& error) {
        return Failure(errorNumber::unknown, "Uventet feil i programmet", error.what(), caller);
    }
}

Failure recordInUse(const QString& row, Location caller)
{
    return {errorNumber::recordInUse, "Posten er i bruk av en annen bruker", row, caller};
}

} // namespace

void writeErrorLog(const TAMBUApp& goApp, const Failure& failure, const QString& table)
{
    QString line = goApp.now().toString(u"dd.MM.yyyy HH:mm:ss ") + leftAligned(locationText(failure), locationWidth)
        + leftAligned(table, 20) + leftAligned(goApp.activeScreen, 11) + errorText(failure) + u' '
        + failure.details().simplified();
    if (!table.isEmpty())
        line += u' ' + table;

    // A failure of the start, a repair's among them, belongs in the installation as soon as the start knows where it
    // is.
    const QStringList directories =
        goApp.directoriesAreKnown() ? QStringList{goApp.DirStd, goApp.DirData} : QStringList{"."};
    // The first directory that accepts the line ends the search. If none does, the line is lost
    // without a further failure.
    for (const QString& directory : directories) {
        if (appendToFile(joinPath(directory, errorLogName), toCodePage(line) + "\r\n"))
            return;
    }
}

void logerror(TAMBUApp& goApp, const Failure& failure)
{
    // Logged before the user is asked, so the line is there whatever the answer.
    writeErrorLog(goApp, failure);
    if (goApp.glAvbrytSystem)
        throw ProgramAborted();
    switch (goApp.ui().blm0300(errorText(failure), failure.details().simplified(), locationText(failure))) {
    case ErrorChoice::Retry:
        return;
    case ErrorChoice::Ignore:
        throw OperationSkipped();
    case ErrorChoice::Abort:
        endProgram(goApp);
    }
}

// The work may run several times, so it must bear being repeated from the start. False means that
// the user chose to ignore the failure; an abort leaves as ProgramAborted.
bool attempt(TAMBUApp& goApp, const std::function<void()>& work, Location caller)
{
    if (goApp.inTransaction()) {
        work();
        return true;
    }
    try {
        while (const auto failure = failureOf(work, caller))
            logerror(goApp, *failure);
        return true;
    } catch (const OperationSkipped&) {
        return false;
    }
}

void openTable(TAMBUApp& goApp, const QString& table, const std::function<void()>& open)
{
    while (const auto failure = failureOf(open, Location::here())) {
        writeErrorLog(goApp, *failure, table);
        // Damage is the one failure that gets another try, and only after a successful repair. The
        // database is closed before fixdbf() is given the file.
        if (failure->number() == errorNumber::corrupted) {
            goApp.closeDatabase();
            if (fixdbf(goApp, joinPath(goApp.DirData, schemaTable(table.toStdString()).fileName())))
                continue;
        }
        feilmeld(goApp, *failure, table);
        endProgram(goApp);
    }
}

RecordLock holdSettlement(TAMBUApp& goApp, int oppgjoerid, Location caller)
{
    for (;;) {
        if (RecordLock lock = goApp.locks().lockSettlement(oppgjoerid))
            return lock;
        const Failure refusal = recordInUse("oppgjoer " + QString::number(oppgjoerid), caller);
        // A question now would keep the transaction open until the user answers. Outside one, a
        // retry goes round the loop, and an ignore leaves as OperationSkipped.
        if (goApp.inTransaction())
            throw Failure(refusal);
        logerror(goApp, refusal);
    }
}

void changeSettlement(TAMBUApp& goApp, int oppgjoerid, const std::function<void()>& work, Location caller)
{
    // Taken before the transaction starts, so the question about a busy record can come while none
    // is open, and held until the transaction has returned.
    const RecordLock lock = holdSettlement(goApp, oppgjoerid, caller);
    goApp.db().transaction(work, caller);
}

void changeSettings(TAMBUApp& goApp, const std::function<void()>& work, Location caller)
{
    const auto underLock = [&] {
        // Taken inside the transaction, unlike a settlement's lock, so a refusal is treated like
        // any other failure of that transaction.
        const RecordLock lock = goApp.locks().lockSettings();
        if (!lock)
            throw recordInUse("oppsett", caller);
        work();
    };
    goApp.db().transaction(underLock, caller);
}

} // namespace tambu
