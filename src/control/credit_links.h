#pragma once

#include "frame/rows.h"

// What making a credit note and controlling one have in common.

namespace tambu {

struct InvoiceKey {
    int oppgjoerid = 0;
    int lopenr = 0;

    auto operator<=>(const InvoiceKey&) const = default;
};

/// A credit note is known by its negative sum, so it is never left at 0.
inline constexpr Amount smallestCredit = -1_kr;

inline InvoiceKey keyOf(const Regning& invoice)
{
    return {invoice.oppgjoerid, invoice.lopenr};
}

bool isSamePatient(const Regning& a, const Regning& b);

/// The number of the first valid settlement, other than `exceptOppgjoerid`, that has a credit note for the invoice.
std::optional<QString> creditingSettlement(Store& db, InvoiceKey invoice, int exceptOppgjoerid);

void markCredited(Store& db, InvoiceKey invoice);

std::optional<Kredit> findLink(Store& db, InvoiceKey note);
Kredit newLink(const Regning& note, InvoiceKey credited, QDate today);

} // namespace tambu
