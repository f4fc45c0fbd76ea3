#pragma once

#include "database/rows.h"

// A credit note stands while it is approved, is linked to its invoice and lies in a valid settlement. An invoice has at
// most one such note, and `kreditert` says whether it has.

namespace tambu {

struct InvoiceKey {
    int oppgjoerid = 0;
    int lopenr = 0;

    auto operator<=>(const InvoiceKey&) const = default;
};

inline InvoiceKey keyOf(const Regning& invoice)
{
    return {invoice.oppgjoerid, invoice.lopenr};
}

inline InvoiceKey noteOf(const Kredit& link)
{
    return {link.kreditnotaoid, link.kreditnotalopenr};
}

/// The empty key for a collective note, and for one that an office could not match.
inline InvoiceKey creditedBy(const Kredit& link)
{
    return {link.kreditertoid, link.kreditertlopenr};
}

struct StandingNote {
    InvoiceKey key;
    QString oppgjoernr;
    bool isSent = false;
};

/// In the order in which they were linked. There are two only inside the transaction that is about to withdraw one.
std::vector<StandingNote> standingNotes(Store& db, InvoiceKey invoice);

/// Lets the invoice's `kreditert` follow its notes, and returns it.
bool renewCreditedFlag(Store& db, InvoiceKey invoice);

} // namespace tambu
