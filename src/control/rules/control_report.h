#pragma once

#include "control/rules/findings.h"
#include "control/rules/settlement_rules.h"
#include "control/rules/settlement_totals.h"

namespace tambu {

class TAMBUApp;

struct InvoiceCounts {
    int antregn = 0;
    int antavvist = 0; ///< not approved
    int antavvik = 0;  ///< with a remark

    int antregnok() const { return antregn - antavvist; }
};

/// Collects the findings of a control and lays them out. Prints and screens rely on the layout: the head is always
/// twenty lines, and an invoice's running number stands in columns 60 to 65.
class ControlReport {
public:
    void add(const SettlementFindings& findings);
    void add(const Regning& invoice, const Findings& findings);

    /// The report on the current settlement, each line ended by a line feed.
    QString text(const TAMBUApp& goApp, const InvoiceCounts& counts, const SettlementTotals& totals) const;

private:
    QString m_rejections;
    QString m_remarks;
};

/// Replaces the settlement's report with one that has not been printed.
void storeReport(Store& db, int oppgjoerid, const QString& text);

} // namespace tambu
