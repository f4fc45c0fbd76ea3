#pragma once

#include <QString>

#include <compare>

namespace tambu {

/// The order of the workshops' own invoice ids: by character, but numbers inside them by value, so A9 is before A10.
std::weak_ordering compareInvoiceIds(QStringView a, QStringView b);

} // namespace tambu
