#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tambu {

/// The answer from one of the stages that a sent settlement passes.
struct Receipt {
    QString orgnummer;
    QString avdelingsnr;
    QString oppgjoernr; ///< the first eight characters
    int stage = 0;      ///< 1 and 2: the EDI program; 3: the agency's reception; 4: the local office
    bool rejected = false;
    QString text = {}; ///< why it was rejected

    bool operator==(const Receipt&) const = default;
};

inline constexpr int receptionStage = 3;
inline constexpr int localOfficeStage = 4;

// Both take any bytes, in time proportional to their number, and give nothing for what is no complete receipt.

/// A status file of the EDI program, or a local office's receipt.
std::optional<Receipt> parseTextReceipt(QByteArrayView bytes);
/// An AppRec, or the agency's own reply block.
std::optional<Receipt> parseXmlReceipt(QByteArrayView bytes);

} // namespace tambu
