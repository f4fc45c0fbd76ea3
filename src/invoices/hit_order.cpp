/*
 * Sorts hits by a short list of keys, the most recently chosen first. SettOrder maintains the
 * list, and sort goes down it until one key tells two hits apart.
 */
#include "invoices/hit_order.h"

#include "platform/text.h"

namespace tambu {
namespace {

constexpr std::size_t keysKept = 4;

std::weak_ordering compare(const Hit& a, const Hit& b, HitKey key)
{
    switch (key) {
    case HitKey::LegeId:
        return a.legeid <=> b.legeid;
    case HitKey::Foedselsnr:
        return compareNorwegian(a.foedselsnr, b.foedselsnr);
    case HitKey::Navn:
        return compareNorwegian(a.navn, b.navn);
    case HitKey::OpprTKDato:
        // An invalid date has the lowest possible day number and sorts before every valid one.
        return a.opprtkdato.toJulianDay() <=> b.opprtkdato.toJulianDay();
    case HitKey::Leveringsdato:
        return a.leveringsdato.toJulianDay() <=> b.leveringsdato.toJulianDay();
    case HitKey::Rekvisisjonsnr:
        return a.rekvisisjonsnr <=> b.rekvisisjonsnr;
    case HitKey::Refusjon:
        return a.refusjon <=> b.refusjon;
    case HitKey::Egenbetaling:
        return a.sumegenbet <=> b.sumegenbet;
    case HitKey::OrgNr:
        return compareNorwegian(a.orgavd, b.orgavd);
    }
    return std::weak_ordering::equivalent;
}

} // namespace

void HitOrder::SettOrder(HitKey key)
{
    // The list starts with two keys and never becomes empty, so front() is valid. From Foedselsnr,
    // Navn, choosing Navn gives Navn, Foedselsnr; choosing it again makes Navn descending.
    if (DirectedKey& first = m_keys.front(); first.key == key) {
        first.descending = !first.descending;
        return;
    }
    std::erase_if(m_keys, [key](DirectedKey earlier) { return earlier.key == key; });
    m_keys.insert(m_keys.begin(), {key});
    if (m_keys.size() > keysKept)
        m_keys.pop_back();
}

void HitOrder::sort(std::vector<Hit>& hits) const
{
    std::ranges::stable_sort(hits, [this](const Hit& a, const Hit& b) {
        for (const DirectedKey directed : m_keys) {
            // Equal keys must fall through before the direction is applied, or two equal hits
            // would each come before the other when descending.
            if (const auto order = compare(a, b, directed.key); std::is_neq(order))
                return std::is_lt(order) != directed.descending;
        }
        return a.leveringsdato < b.leveringsdato;
    });
}

} // namespace tambu
