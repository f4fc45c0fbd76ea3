/*
 * Finds the fixed co-payment for one unit from a code letter and a delivery date. The letter's
 * place in `codesWithRate` is the index into `kroner`, so a new code needs an amount in every
 * band, and a new band must go on top.
 */
#include "control/rules/co_payment_rates.h"

#include <array>

namespace tambu {
namespace {

constexpr QStringView codesWithRate = u"VFPB";

struct RateBand {
    QDate from;
    std::array<int, 4> kroner; ///< in the order of `codesWithRate`
};

// Newest first. The last band has no start, and also takes an invoice without a date.
const RateBand rateBands[] = {
    {{2026, 1, 1}, {741, 250, 500, 450}}, //
    {{2024, 1, 1}, {725, 245, 490, 440}}, //
    {{2023, 7, 1}, {700, 235, 470, 425}}, //
    {{2023, 1, 1}, {685, 230, 460, 415}}, //
    {{2019, 1, 1}, {665, 225, 450, 405}}, //
    {{2018, 1, 1}, {660, 225, 450, 400}}, //
    {{2016, 1, 1}, {655, 225, 450, 395}}, //
    {{2014, 1, 1}, {640, 220, 440, 385}}, //
    {{2013, 1, 1}, {630, 215, 430, 380}}, //
    {{2012, 1, 1}, {620, 210, 420, 370}}, //
    {{2011, 1, 1}, {610, 205, 410, 360}}, //
    {{}, {600, 200, 400, 350}},
};

} // namespace

std::optional<Amount> coPaymentRate(QStringView egenbetalingtype, QDate delivered)
{
    // A code of any other length than one character has no rate; without the size test front()
    // would also be called on an empty view.
    const qsizetype column = egenbetalingtype.size() == 1 ? codesWithRate.indexOf(egenbetalingtype.front()) : -1;
    if (column < 0)
        return std::nullopt;
    // The first band that starts on or before the day wins: P delivered on 30 June 2023 passes
    // over the July band and gets 460. The startless last band matches whatever is left, so `band`
    // can be used without a test for the end.
    const auto* const band = std::ranges::find_if(rateBands, [&](const RateBand& b) { return b.from <= delivered; });
    return Amount::fromWhole(band->kroner[static_cast<std::size_t>(column)]);
}

} // namespace tambu
