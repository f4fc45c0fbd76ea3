/*
 * Gives the sending tests a workshop whose database already holds one settlement that passes the
 * checks, with short ways to send it and to look at its row and the files in the out directory.
 */
#pragma once

#include "exchange/sending.h"
#include "support/fixtures.h"
#include "support/workstation.h"

namespace tambu::test {

inline const EdiCredentials testCredentials{"SERTIFIKAT", "hemmelig"};

/// A controlled settlement with one approved invoice.
inline int addSendable(TAMBUApp& goApp, const QString& oppgjoernr = "20250201")
{
    Oppgjoer settlement = validSettlement();
    settlement.oppgjoernr = oppgjoernr;
    settlement.kontrollert = true;
    // The head must carry the sum of its approved invoices, or the sending keeps the settlement
    // back.
    settlement.sumrefusjon = settlement.sumdel1 = validInvoice().sumrefusjon;
    const int id = addSettlement(goApp, settlement);
    Regning invoice = validInvoice();
    invoice.godkjent = true;
    addInvoice(goApp, id, invoice);
    return id;
}

/// A workshop with a settlement that is ready to be sent.
struct SendDesk {
    int send(const std::vector<int>& ids) { return sendSettlements(goApp, ids, testCredentials, {}); }
    Oppgjoer row(int oppgjoerid) const { return findOppgjoer(db, oppgjoerid).value(); }
    QStringList sendFiles() const { return installation.files("ut"); }

    // The order of the members is binding: user works in installation, goApp and db refer into
    // user, and id is made through goApp.
    Installation installation;
    Workstation user{installation, Edition::Workshop};
    TAMBUApp& goApp = user.goApp;
    Store& db = user.db();
    int id = addSendable(goApp);
};

} // namespace tambu::test
