#pragma once

#include "frame/system.h"

namespace tambu {

/// What a rule may know besides the rows that it judges and the reference data.
struct ControlBasis {
    Edition edition = Edition::Workshop;
    QDate today;
    bool foreldede = false; ///< the user has opened for outdated invoices
    QDate ldokfra = {};     ///< from when the department may settle directly; empty for no limit
    QDate ldoktil = {};     ///< and until when
    QDate d6mndr = QDate(today.year(), today.month(), 1).addMonths(-6); ///< what is older than this is outdated

    bool isWorkshop() const { return edition == Edition::Workshop; }

    /// The wording that goes with the agency's name on the day of the control.
    QString wording(const char* beforeHux, const char* fromHux) const
    {
        return today < gdHuxDato ? beforeHux : fromHux;
    }
};

} // namespace tambu
