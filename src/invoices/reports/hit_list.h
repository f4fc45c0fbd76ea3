#pragma once

#include "frame/report.h"
#include "invoices/invoice_search.h"

namespace tambu {

/// The hits of the invoice search under its criteria. `pcApotek` is the chosen department as its list shows it.
Report tamr3200(const SearchResult& result, const SearchCriteria& criteria, const QString& pcApotek);

} // namespace tambu
