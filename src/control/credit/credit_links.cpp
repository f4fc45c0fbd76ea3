/*
 * Compares patients, and finds and builds the link rows that tie a credit note to the invoice it
 * credits.
 */
#include "control/credit/credit_links.h"

namespace tambu {

bool isSamePatient(const Regning& a, const Regning& b)
{
    return a.foedselsnr == b.foedselsnr && a.etternavn == b.etternavn && a.fornavn == b.fornavn;
}

std::optional<Kredit> findLink(Store& db, InvoiceKey note)
{
    return db.find<Kredit>("WHERE kreditnotaoid = ? AND kreditnotalopenr = ?", note.oppgjoerid, note.lopenr);
}

// The note's sum is negative and the link's positive: a note of -500 gives 500. The caller fills
// in foroppgjoer and forlopenr.
Kredit newLink(const Regning& note, InvoiceKey credited, QDate today)
{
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
