/*
 * Follows the links in kredit to the approved notes of an invoice, and recomputes kreditert from
 * what it finds, so renewing the flag twice gives the same result.
 */
#include "database/standing_notes.h"

namespace tambu {

std::vector<StandingNote> standingNotes(Store& db, InvoiceKey invoice)
{
    // Links of collective and unmatched notes carry the empty key, and would otherwise all match
    // here.
    if (invoice == InvoiceKey())
        return {};
    struct Row {
        int oppgjoerid;
        int lopenr;
        QString oppgjoernr;
        bool isSent;
    };
    // The columns come in the order of Row's members. The inner joins drop a link whose note or
    // settlement is gone.
    const auto rows = db.query<Row>(
        "SELECT n.oppgjoerid, n.lopenr, o.oppgjoernr, substr(o.sendtstatus, 1, 1) = 'X' FROM kredit k"
        " JOIN regning n ON n.oppgjoerid = k.kreditnotaoid AND n.lopenr = k.kreditnotalopenr"
        " JOIN oppgjoer o ON o.oppgjoerid = k.kreditnotaoid"
        " WHERE k.kreditertoid = ? AND k.kreditertlopenr = ? AND n.godkjent AND NOT o.ugyldig ORDER BY k.rowid",
        invoice.oppgjoerid, invoice.lopenr);
    std::vector<StandingNote> notes;
    notes.reserve(rows.size());
    for (const Row& row : rows)
        notes.push_back({{row.oppgjoerid, row.lopenr}, row.oppgjoernr, row.isSent});
    return notes;
}

bool renewCreditedFlag(Store& db, InvoiceKey invoice)
{
    const bool kreditert = !standingNotes(db, invoice).empty();
    db.execute("UPDATE regning SET kreditert = ? WHERE oppgjoerid = ? AND lopenr = ?", kreditert, invoice.oppgjoerid,
               invoice.lopenr);
    return kreditert;
}

} // namespace tambu
