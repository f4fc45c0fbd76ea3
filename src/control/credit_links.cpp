/*
 * Compares patients, and reads and builds the links between credit notes and invoices, on whatever
 * store and transaction the caller has.
 */
#include "control/credit_links.h"

namespace tambu {

bool isSamePatient(const Regning& a, const Regning& b)
{
    // All three must be equal: a name spelt differently fails even when foedselsnr agrees.
    return a.foedselsnr == b.foedselsnr && a.etternavn == b.etternavn && a.fornavn == b.fornavn;
}

std::optional<QString> creditingSettlement(Store& db, InvoiceKey invoice, int exceptOppgjoerid)
{
    // Leaving out one settlement lets its notes be controlled again without their own stored links
    // counting against them.
    return db.queryOne<QString>("SELECT o.oppgjoernr FROM kredit k JOIN oppgjoer o ON o.oppgjoerid = k.kreditnotaoid"
                                " WHERE k.kreditertoid = ? AND k.kreditertlopenr = ? AND k.kreditnotaoid <> ?"
                                " AND NOT o.ugyldig ORDER BY k.rowid",
                                invoice.oppgjoerid, invoice.lopenr, exceptOppgjoerid);
}

void markCredited(Store& db, InvoiceKey invoice)
{
    db.execute("UPDATE regning SET kreditert = 1 WHERE oppgjoerid = ? AND lopenr = ?", invoice.oppgjoerid,
               invoice.lopenr);
}

std::optional<Kredit> findLink(Store& db, InvoiceKey note)
{
    return db.find<Kredit>("WHERE kreditnotaoid = ? AND kreditnotalopenr = ?", note.oppgjoerid, note.lopenr);
}

Kredit newLink(const Regning& note, InvoiceKey credited, QDate today)
{
    // The sign is turned: a note of -500 gives a link with sum 500.
    return {
        .kreditnotaoid = note.oppgjoerid,
        .kreditnotalopenr = note.lopenr,
        .kreditertoid = credited.oppgjoerid,
        .kreditertlopenr = credited.lopenr,
        .dato = today,
        .sum = -note.sumrefusjon,
        .soeknr = 1,
    };
}

} // namespace tambu
