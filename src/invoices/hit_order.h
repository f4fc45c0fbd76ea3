#pragma once

#include "invoices/invoice_search.h"

namespace tambu {

enum class HitKey {
    LegeId,
    Foedselsnr,
    Navn,
    OpprTKDato,
    Leveringsdato,
    Rekvisisjonsnr,
    Refusjon,
    Egenbetaling,
    OrgNr
};

/// The order of the hit list: the last four keys chosen, and then the delivery date.
class HitOrder {
public:
    /// Turns the first key round; any other key becomes the first, ascending.
    void SettOrder(HitKey key);
    void sort(std::vector<Hit>& hits) const;

private:
    struct DirectedKey {
        HitKey key;
        bool descending = false;
    };

    std::vector<DirectedKey> m_keys = {{HitKey::Foedselsnr}, {HitKey::Navn}};
};

} // namespace tambu
