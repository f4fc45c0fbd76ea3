#pragma once

#include "database/settlement_rows.h"
#include "platform/text.h"

namespace tambu {

/// The positions of a settlement's `sendtstatus`. Receipts fill them in any order.
namespace sendPosition {
inline constexpr int sendt = 1;      ///< handed to the EDI program
inline constexpr int edimottatt = 2; ///< received by it
inline constexpr int edistatus = 3;  ///< sent by it
inline constexpr int mottatt = 4;    ///< received by the agency
inline constexpr int innlest = 5;    ///< read in by the local office
} // namespace sendPosition

inline constexpr QChar markDone = u'X';
inline constexpr QChar markFailed = u'-';

inline bool isDone(const Oppgjoer& settlement, int position)
{
    return settlement.sendMark(position) == markDone;
}

inline QString withSendMark(const QString& sendtstatus, int position, QChar mark)
{
    return leftAligned(sendtstatus, sendPosition::innlest).replace(position - 1, 1, mark);
}

} // namespace tambu
