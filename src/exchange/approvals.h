#pragma once

#include "frame/app.h"
#include "frame/choices.h"

// An office approves part 1 of a settlement as a whole, and part 2 country by country. Every change, a withdrawal
// too, is stamped with the user and the day.
namespace tambu {

/// A settlement with what the registers say about it. Whatever a register lacks is shown by its number alone.
struct SettlementToApprove {
    Oppgjoer oppgjoer;
    QString office;
    QString workshop;
    bool settlesDirectly = false; ///< the department has a start date; without one nothing may be approved
};

std::optional<SettlementToApprove> findSettlementToApprove(Store& db, int oppgjoerid);

/// Approves or withdraws part 1, and with it every country that has no amount in part 2.
/// False when nothing was stored: the user may only read, or the settlement is gone.
bool recordPartOne(TAMBUApp& goApp, int oppgjoerid, bool approved);

/// Approves or withdraws the country at this place in `countries`. Gives what was stored, if anything.
std::optional<Approval> recordCountry(TAMBUApp& goApp, int oppgjoerid, std::size_t country, bool approved);

/// What is wrong with a search for settlements to approve; empty when nothing is.
QString approvalSearchError(const DepartmentKey& department, const QString& period, QDate today);

/// The valid settlements of the period whose part 1 has been neither approved nor withdrawn, oldest first.
std::vector<int> settlementsAwaitingApproval(Store& db, const DepartmentKey& department, const QString& period);

} // namespace tambu
