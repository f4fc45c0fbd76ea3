#pragma once

#include "frame/app.h"

namespace tambu {

/// The values of `faktauto`: how a settlement gets the workshop's invoice number when it is sent.
namespace invoiceNumberMode {
inline constexpr int unchanged = 1;
inline constexpr int manual = 2;
inline constexpr int automatic = 3;
} // namespace invoiceNumberMode

inline constexpr int invoiceNumberWidth = 15;

/// Is given the settlement's number, and returns the one the user wants.
using AskInvoiceNumber = std::function<QString(const QString& fakturanr)>;

QString nextInvoiceNumber(const QString& firstPart, std::int64_t lastUsed, const QString& lastPart);

/// Why a number that the user has typed cannot be used, or an empty text.
QString invoiceNumberError(const QString& fakturanr);

/// Whether sending the settlement asks for a number or draws one.
bool getsInvoiceNumber(const TAMBUApp& goApp, const Oppgjoer& settlement);

/// Stores the number with which the settlement is to be sent. The caller holds the settlement's lock.
void fixInvoiceNumber(TAMBUApp& goApp, const Oppgjoer& settlement, const AskInvoiceNumber& ask);

} // namespace tambu
