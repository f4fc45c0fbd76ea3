/*
 * Changes the register of workshops and departments: stores dates, moves a department with its
 * settlements to other keys, or deletes rows. A save runs from saveDepartment through the checks
 * and the user's confirmation to moveDepartment, which locks the settlements before it opens the
 * transaction. The helpers report an obstacle by throwing Refused, which undoes the open
 * transaction and ends as a message in saveDepartment. Deletions take another path, through
 * removeUnlessInUse, which gets its test and its work as functions.
 */
#include "admin/departments.h"

#include "admin/moving.h"
#include "admin/refusals.h"
#include "platform/text.h"

namespace tambu {
namespace {

/// Thrown to roll a move back.
struct Refused {
    // Only the pointer is carried, so the text must outlive the throw, as a string literal does.
    const char* reason;
};

bool isComplete(const DepartmentKey& key)
{
    return !key.orgnummer.isEmpty() && !key.avdelingsnr.isEmpty();
}

// Returns a finished list, so moveSettlements can change the keys of the rows while it walks
// through it.
std::vector<Oppgjoer> settlementsOf(Store& db, const DepartmentKey& key)
{
    return db.select<Oppgjoer>("WHERE orgnummer = ? AND avdelingsnr = ? ORDER BY rowid", key.orgnummer,
                               key.avdelingsnr);
}

/// Deletes the department's row, and its workshop's when it has no other department.
void unregister(Store& db, const DepartmentKey& key)
{
    db.execute("DELETE FROM avdeling WHERE orgnummer = ? AND avdelingsnr = ?", key.orgnummer, key.avdelingsnr);
    // Asked after the department's row is gone, so that what is found is another department. No
    // row must read as false here.
    if (!db.value<bool>("SELECT 1 FROM avdeling WHERE orgnummer = ?", key.orgnummer))
        db.execute("DELETE FROM leverandoer WHERE orgnummer = ?", key.orgnummer);
}

void storeDates(Store& db, const DepartmentChange& change)
{
    // SQLite counts a matched row even when its values stay the same, so saving unchanged dates is
    // not taken for a missing department.
    if (db.execute("UPDATE avdeling SET fradato = ?, tildato = ? WHERE orgnummer = ? AND avdelingsnr = ?",
                   change.fradato, change.tildato, change.target.orgnummer, change.target.avdelingsnr)
        == 0)
        throw Refused{refusal::departmentGone};
}

/// Rows that the target lacks are taken over from the old keys; those it has keep their names, office and account.
void moveRegisterRows(Store& db, const DepartmentChange& change)
{
    const DepartmentKey& from = change.opened;
    const DepartmentKey& to = change.target;
    // The overview is not read again after a move, so it still offers the department that is gone.
    if (!findAvdeling(db, from.orgnummer, from.avdelingsnr))
        throw Refused{refusal::departmentGone};
    // The new workshop number needs a row of its own, as listDepartments joins the two tables and
    // would otherwise not show the moved department.
    if (const auto workshop = findLeverandoer(db, from.orgnummer); workshop && !findLeverandoer(db, to.orgnummer))
        db.insert(Leverandoer{to.orgnummer, workshop->navn});
    // If the target exists, the old row is left for unregister to delete, and the two departments
    // become one. If not, the old row itself gets the new keys.
    if (!findAvdeling(db, to.orgnummer, to.avdelingsnr)) {
        db.execute("UPDATE avdeling SET orgnummer = ?, avdelingsnr = ? WHERE orgnummer = ? AND avdelingsnr = ?",
                   to.orgnummer, to.avdelingsnr, from.orgnummer, from.avdelingsnr);
    }
    // Has to follow the step above, since the dates are written to the target's row, which may not
    // have existed until then.
    storeDates(db, change);
    // Needed even when the row was given new keys, because the old workshop may now be empty.
    // Moving department 1 to 2 within one workshop keeps the workshop, as department 2 is found
    // there.
    unregister(db, from);
}

/// True when a settlement got a new number.
bool moveSettlements(TAMBUApp& goApp, const DepartmentChange& change)
{
    bool renumbered = false;
    // The settlements still carry the old keys here; moveRegisterRows changes the register alone.
    for (const Oppgjoer& settlement : settlementsOf(goApp.db(), change.opened)) {
        // Only one that has arrived since the others were locked can be refused here.
        const RecordLock lock = goApp.locks().lockSettlementIfFree(settlement.oppgjoerid);
        if (!lock)
            throw Refused{refusal::settlementInUse};
        // Without a number the whole move is rolled back, including the settlements already moved
        // in this loop.
        const auto number = moveToDepartment(goApp, settlement, change.target);
        if (!number)
            throw Refused{refusal::noFreeNumber};
        renumbered = renumbered || *number != settlement.oppgjoernr;
    }
    return renumbered;
}

/// Returns what to tell the user.
QString moveDepartment(TAMBUApp& goApp, const DepartmentChange& change)
{
    // Lives until the function returns, so the locks cover the transaction and the refresh of the
    // current settlement.
    std::vector<RecordLock> locks;
    for (const Oppgjoer& settlement : settlementsOf(goApp.db(), change.opened)) {
        // Throwing here destroys the vector and with it the locks taken so far; nothing has been
        // written yet.
        if (!locks.emplace_back(goApp.locks().lockSettlement(settlement.oppgjoerid)))
            throw Refused{refusal::settlementInUse};
    }
    const bool renumbered = goApp.db().transaction([&] {
        moveRegisterRows(goApp.db(), change);
        return moveSettlements(goApp, change);
    });
    // With its old keys, the current settlement's next credit note would land in a department that is gone.
    if (goApp.CurrOppgjoerId > 0 && change.opened == DepartmentKey{goApp.CurrOrgNummer, goApp.CurrAvdelingsNr})
        goApp.SettCurr(goApp.CurrOppgjoerId, goApp.GmlOppgjoerId);

    const QString note = "\rOBS: Ett eller flere oppgjørsnummer er endret"
                         "\rfordi det fantes fra før for nytt organisasjonsnr/avdelingsnr";
    return "Endringen er lagret." + (renumbered ? note : QString());
}

bool confirmsMove(Ui& ui, const DepartmentKey& from, const DepartmentKey& to)
{
    return ui.confirm("Ønsker du å endre organisasjonsnummer/avdeling \rfra " + leftAligned(from.orgnummer, 9) + u'/'
                      + leftAligned(from.avdelingsnr, 5) + "til " + to.orgnummer + u'/' + to.avdelingsnr + u'?');
}

void checkDates(const TAMBUApp& goApp, const DepartmentChange& change)
{
    // Other editions may leave the from-date empty.
    if (goApp.isLocalOffice() && change.fradato.isNull())
        throw Refused{"Direkte oppgjør fra-dato er ikke utfylt"};
    // An empty to-date means no end and is not compared. Equal dates pass, and so does an empty
    // from-date, which QDate orders before any valid one.
    if (change.tildato.isValid() && change.fradato > change.tildato)
        throw Refused{"Direkte oppgjør fra-dato er etter til-dato."};
}

// The test is a function and not a value because removeUnlessInUse asks it twice.
struct Removal {
    std::function<bool()> hasSettlements;
    std::function<void()> deleteRows;
    QString refusal;
    QString question;
    QString done;
};

void removeUnlessInUse(TAMBUApp& goApp, const Removal& removal)
{
    Ui& ui = goApp.ui();
    // The first test spares the user a question whose answer could not be followed. The second
    // shares a transaction with the deletion, so no settlement can slip in between the two.
    bool refused = removal.hasSettlements();
    if (!refused) {
        if (!ui.confirm(removal.question, "  Advarsl "))
            return;
        // A settlement may have been read in while the user was thinking.
        goApp.db().transaction([&] {
            refused = removal.hasSettlements();
            if (!refused)
                removal.deleteRows();
        });
    }
    if (refused)
        ui.message(removal.refusal, "  Feil ");
    else
        ui.notice(removal.done, 3);
}

} // namespace

std::vector<ListedDepartment> listDepartments(Store& db)
{
    // The inner join leaves out a workshop without departments, as well as a department whose
    // workshop has no row.
    return db.query<ListedDepartment>(
        "SELECT orgnummer, navn, avdelingsnr, avdelingsnavn FROM leverandoer JOIN avdeling USING (orgnummer)");
}

bool saveDepartment(TAMBUApp& goApp, const DepartmentChange& change)
{
    Ui& ui = goApp.ui();
    // Returns without a message, unlike the refusals below.
    if (!isComplete(change.target))
        return false;
    try {
        checkDates(goApp, change);
        // With unchanged keys there is nothing to confirm or lock: the single UPDATE either stores
        // both dates or throws.
        if (change.target == change.opened) {
            storeDates(goApp.db(), change);
            ui.message("Verksted data oppdatert");
            return true;
        }
        if (!confirmsMove(ui, change.opened, change.target))
            return false;
        ui.message(moveDepartment(goApp, change));
        return true;
    } catch (const Refused& refused) {
        ui.message(refused.reason);
        return false;
    }
}

void deleteWorkshop(TAMBUApp& goApp, const QString& orgnummer)
{
    if (orgnummer.isEmpty())
        return;
    Store& db = goApp.db();
    // Runs inside the transaction of removeUnlessInUse, so the departments never go without their
    // workshop.
    const auto deleteRows = [&] {
        db.execute("DELETE FROM avdeling WHERE orgnummer = ?", orgnummer);
        db.execute("DELETE FROM leverandoer WHERE orgnummer = ?", orgnummer);
    };
    const Removal removal = {
        .hasSettlements = [&] { return db.value<bool>("SELECT 1 FROM oppgjoer WHERE orgnummer = ?", orgnummer); },
        .deleteRows = deleteRows,
        .refusal = "Kan ikke fjerne verksted da det er oppgjør knyttet til den",
        .question = "Bekreft at verksted og alle avdelinger skal slettes ?",
        .done = "Verksted og alle avdelinger er fjernet",
    };
    removeUnlessInUse(goApp, removal);
}

void deleteDepartment(TAMBUApp& goApp, const DepartmentKey& department)
{
    if (!isComplete(department))
        return;
    // Deletes through unregister, so that a workshop losing its last department goes too.
    const Removal removal = {
        .hasSettlements = [&] { return !settlementsOf(goApp.db(), department).empty(); },
        .deleteRows = [&] { unregister(goApp.db(), department); },
        .refusal = "Kan ikke fjerne verksted avdeling da det er oppgjør knyttet til den",
        .question = "Bekreft at verksted avdeling skal slettes ?",
        .done = "Avdeling er fjernet",
    };
    removeUnlessInUse(goApp, removal);
}

} // namespace tambu
