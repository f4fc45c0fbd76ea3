#pragma once

#include "control/rules/line_rules.h"

namespace tambu {

/// The sums and dates of a settlement's approved invoices.
class SettlementTotals {
public:
    /// `irladel1` tells whether Ireland and Austria count to part 1.
    explicit SettlementTotals(bool irladel1)
        : m_irladel1(irladel1)
    {
    }

    void add(const Regning& invoice, const LineSums& sums);

    /// A blank settlement row, with the totals in the fields that they are stored in.
    const Oppgjoer& row() const { return m_row; }

    /// The last day for sending the settlement; empty when there is no dated invoice.
    QDate sistedato() const;

    /// Stores the totals that a settlement file does not carry.
    void storeDetails(Oppgjoer& settlement) const;
    /// Stores the totals that make up the claim. An office keeps those that it received.
    void storeClaim(Oppgjoer& settlement) const;

private:
    void addDates(const Regning& invoice);

    bool m_irladel1;
    Oppgjoer m_row;
};

} // namespace tambu
