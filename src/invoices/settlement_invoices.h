#pragma once

#include "frame/app.h"

// The invoices of one settlement, as the list and the viewer read them.

namespace tambu {

struct ListedInvoice {
    int lopenr = 0;
    QString regnid;
    QDate bestillingsdato;
    QDate leveringsdato;
    QString foedselsnr;
    QString navn;
    Amount sumegenbet;
    Amount sumrefusjon;
};

struct NamedLine {
    Varelinj line;
    QString artnavn; ///< empty when the register lacks the article
};

/// An invoice with what the registers add to it.
struct InvoiceDetails {
    Regning regning;
    QString municipality; ///< number and name
    std::vector<NamedLine> lines;
};

// Both in the order of their running numbers.
std::vector<ListedInvoice> listInvoices(Store& db, int oppgjoerid);
std::vector<Regning> invoicesOf(Store& db, int oppgjoerid);

/// The running numbers of the invoices whose invoice id begins with the text.
std::vector<int> findByInvoiceId(Store& db, int oppgjoerid, const QString& beginning);
/// 0 for a settlement without invoices.
int lastRunningNumber(Store& db, int oppgjoerid);

InvoiceDetails detailsOf(Store& db, const Regning& invoice);

/// Only the workshop credits, and only what it has sent in a settlement that is still valid.
bool currentSettlementCanBeCredited(const TAMBUApp& goApp);

} // namespace tambu
