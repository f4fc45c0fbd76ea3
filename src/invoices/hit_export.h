#pragma once

#include "invoices/invoice_search.h"

namespace tambu {

/// The hits as a comma-separated file in Windows-1252, under a line of column names.
QByteArray csvOf(const SearchResult& result);

} // namespace tambu
