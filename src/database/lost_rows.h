#pragma once

#include "platform/store.h"

#include <QStringList>

namespace tambu {

/// After a repair that could not save every row of these tables: no settlement that may have lost an invoice, a line or
/// a credit link is controlled any longer. Returns the lines that tell the user, each after a line break.
QString accountForLostRows(Store& db, const QStringList& tables);

} // namespace tambu
