/*
 * Carries the names, bank account and social security office of a file's header over to the
 * registered workshop and department. updateRegisters() first lets the two update functions insert
 * what is new and log what differs, and then writes the account and the office itself. logIfNew()
 * both logs and tells its caller whether there is a change to store.
 */
#include "control/file/register_update.h"

#include "frame/app.h"
#include "frame/logs.h"

namespace tambu {
namespace {

/// Whether the file brings another value than the registered one; that is then logged under the category.
bool logIfNew(TAMBUApp& goApp, const Oppgjoer& settlement, const char* category, const QString& registered,
              const QString& inFile)
{
    if (inFile.isEmpty() || inFile == registered)
        return false;
    loggpgm(goApp, {category, inFile, 0, settlement.orgnummer, settlement.avdelingsnr});
    return true;
}

void updateWorkshop(TAMBUApp& goApp, const SettlementHeader& header)
{
    const Oppgjoer& settlement = header.oppgjoer;
    // A new workshop is inserted without a log entry. The head office only logs a differing name
    // and keeps its own, while elsewhere the name is logged and then replaced.
    const auto workshop = findLeverandoer(goApp.db(), settlement.orgnummer);
    if (!workshop)
        goApp.db().insert(Leverandoer{settlement.orgnummer, header.navn});
    else if (goApp.isHeadOffice())
        logIfNew(goApp, settlement, "Avvik i lev..navn", workshop->navn, header.navn);
    else if (logIfNew(goApp, settlement, "Endret lev.navn", workshop->navn, header.navn))
        goApp.db().execute("UPDATE leverandoer SET navn = ? WHERE orgnummer = ?", header.navn, settlement.orgnummer);
}

// A column name cannot be bound as a parameter, so it is joined into the statement; the callers
// here pass literals.
void setInDepartment(Store& db, const Oppgjoer& settlement, const std::string& column, const QString& value)
{
    if (!value.isEmpty()) {
        db.execute("UPDATE avdeling SET " + column + " = ?1 WHERE orgnummer = ?2 AND avdelingsnr = ?3 AND " + column
                       + " <> ?1",
                   value, settlement.orgnummer, settlement.avdelingsnr);
    }
}

void updateDepartment(TAMBUApp& goApp, const SettlementHeader& header)
{
    const Oppgjoer& settlement = header.oppgjoer;
    const auto department = findAvdeling(goApp.db(), settlement.orgnummer, settlement.avdelingsnr);
    if (!department) {
        // Account and office are not set here; updateRegisters() fills them in afterwards.
        goApp.db().insert(Avdeling{settlement.orgnummer, settlement.avdelingsnr, header.avdelingsnavn});
        return;
    }
    if (logIfNew(goApp, settlement, "Endret avd.navn", department->avdelingsnavn, header.avdelingsnavn))
        setInDepartment(goApp.db(), settlement, "avdelingsnavn", header.avdelingsnavn);
    // Only logged, since updateRegisters() does the writing.
    logIfNew(goApp, settlement, "Endret bankkonto", department->bankkonto, settlement.bankkonto);
}

} // namespace

void updateRegisters(TAMBUApp& goApp, const SettlementHeader& header)
{
    const Oppgjoer& settlement = header.oppgjoer;
    if (!settlement.orgnummer.isEmpty()) {
        updateWorkshop(goApp, header);
        updateDepartment(goApp, header);
    }
    // Must follow updateDepartment(), which compares with the registered account; written earlier,
    // the new account would equal the file's and no change would be logged.
    setInDepartment(goApp.db(), settlement, "bankkonto", settlement.bankkonto);
    setInDepartment(goApp.db(), settlement, "trygdekontor", settlement.trygdekontor);
}

} // namespace tambu
