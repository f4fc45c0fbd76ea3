#pragma once

#include "control/rules/control_basis.h"
#include "control/rules/findings.h"
#include "control/rules/reference_data.h"

// The rules for an invoice's own fields. The report lists findings in the order of the rules, so that order matters.
// An empty QDate compares as earlier than every date, which the rules rely on.

namespace tambu {

/// The day from which an invoice's age is counted: a late decision gives the workshop more time.
inline QDate claimableFrom(const Regning& invoice)
{
    return std::max(invoice.leveringsdato, invoice.tkvedtakdato);
}

/// The invoice id and the delivery date, by which earlier invoices are then looked up.
void checkIdAndDelivery(const Regning& invoice, const ControlBasis& basis, Findings& findings);

/// The patient, the documents, the decision, the codes and the sum.
void checkContents(const Regning& invoice, const ControlBasis& basis, const ReferenceData& reference,
                   Findings& findings);

} // namespace tambu
