#pragma once

#include "control/file/settlement_file.h"
#include "support/fixtures.h"

namespace tambu::test {

/// The valid settlement with that many valid invoices, and sums that agree with them.
inline SettlementFile validFile(int invoiceCount = 1)
{
    SettlementFile file{validSettlement(), "TESTVERKSTED", "TESTAVDELING"};
    Amount total;
    for (int lopenr = 1; lopenr <= invoiceCount; ++lopenr) {
        file.invoices.push_back({validInvoice(lopenr), {validLine()}});
        total += file.invoices.back().regning.sumrefusjon;
    }
    Oppgjoer& row = file.oppgjoer;
    row.regnfra = validInvoice(1).regnid;
    row.regntil = validInvoice(invoiceCount).regnid;
    row.sumrefusjon = row.sumnorge = row.sumdel1 = row.faktura[0] = total;
    row.versjonkontroll = gcVersjon;
    return file;
}

/// `installation.write("inn/a.txt", bytesOf(validFile(3)))`
inline QByteArray bytesOf(const SettlementFile& file)
{
    return settlementFileBytes(file).value();
}

} // namespace tambu::test
