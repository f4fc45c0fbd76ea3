/*
 * Defines the texts as inline constants, so that several source files can include them.
 */
#pragma once

// Refusals that several of the folder's routines have in common.

namespace tambu::refusal {

inline constexpr auto settlementInUse = "Oppgjør er opptatt av annen bruker. Prøv igjen senere.";
// This text and the two below say that nothing was saved, so return them only where the change has
// not been made.
inline constexpr auto settlementGone = "Oppgjøret finnes ikke lenger. Endringen er ikke lagret.";
inline constexpr auto departmentGone = "Avdelingen finnes ikke. Endringen er ikke lagret.";
inline constexpr auto noFreeNumber = "Oppgjørsnummeret finnes allerede for nytt \r"
                                     "organisasjonsnr/avdelingsnr, og klarer ikke å finne\r"
                                     "ledig nytt oppgjørsnr. Endringen er ikke lagret.";

} // namespace tambu::refusal
