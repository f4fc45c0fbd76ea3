#pragma once

#include "control/file/send_file.h"
#include "exchange/invoice_number.h"

namespace tambu {

/// The certificate id that the user gave last time; empty when there is none.
QString storedCertificateId(TAMBUApp& goApp);

// Why the entry cannot be used, or an empty text.
QString certificateIdError(const QString& certificateId);
QString passwordError(const QString& password);

/// Remembers the certificate id, and hands to the EDI program each settlement that may be sent, until the user
/// presses Esc. Returns the number handed over.
int sendSettlements(TAMBUApp& goApp, const std::vector<int>& oppgjoerids, const EdiCredentials& credentials,
                    const AskInvoiceNumber& askInvoiceNumber);

} // namespace tambu
