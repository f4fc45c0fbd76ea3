#pragma once

#include <QStringList>

namespace tambu {

class TAMBUApp;

/// Shows the current settlement's control report, given from its third line on. An invoice's line opens the invoice.
void tamb4130(TAMBUApp& goApp, const QStringList& tmprapp);

/// Asks for a department and a period, and shows or prints the control reports of their settlements.
void tamb4121(TAMBUApp& goApp);

} // namespace tambu
