#pragma once

#include "frame/screens/controls.h"
#include "invoices/settlement_invoices.h"

namespace tambu {

/// The viewer's nine pages: the invoice, the details of the aid, and one for each of seven lines.
class InvoicePages : public blmpageframe {
public:
    InvoicePages();

    void showInvoice(const InvoiceDetails& invoice);
    /// Changes the box of the credit state alone.
    void showCreditState(const Regning& invoice);
    bool isOnLinePage() const;

private:
    class InvoicePage;
    class AidPage;
    class LinePage;

    InvoicePage* m_invoicePage;
    AidPage* m_aidPage;
    std::vector<LinePage*> m_linePages;
};

} // namespace tambu
