#pragma once

#include "database/settlement_rows.h"
#include "frame/blmapp.h"
#include "frame/report.h"

namespace tambu {

/// What the document that money is paid on is made from.
struct CombinedInvoice {
    Oppgjoer oppgjoer;
    QString leverandoernavn;
    QString avdelingsnavn;
    QString tknavn; ///< empty for an office that is not in the register
};

/// The workshop's and the head office's.
Report tamr4400(const blmapp& goApp, const CombinedInvoice& invoice);
/// The local office's, which adds the approvals.
Report tamr4401(const blmapp& goApp, const CombinedInvoice& invoice);

} // namespace tambu
