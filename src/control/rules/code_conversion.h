#pragma once

#include <QString>

namespace tambu {

/// The number under which the product register holds an article: an even first digit of the six is one lower there.
int konvprod(int artikkelnr);

/// The program's country code for a two-letter code of a settlement file; any other code is only trimmed.
QString konvland(const QString& code);

/// The booking code of an account number or, without `toCode`, the account number of a booking code.
/// Empty for one that is unknown.
QString bokfkode(QStringView text, bool toCode = true);

} // namespace tambu
