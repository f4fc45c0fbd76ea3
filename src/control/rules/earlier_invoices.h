#pragma once

#include "control/credit/credit_links.h"

#include <QHash>

#include <span>

namespace tambu {

/// An approved invoice in another of the department's valid settlements.
struct EarlierInvoice {
    InvoiceKey key;
    QString oppgjoernr;
    bool isSent = false;
    bool kreditert = false;
    Amount sumrefusjon;
};

/// The uses that an invoice id has had, with the same delivery date, before the invoice under control.
struct EarlierUse {
    int count = 0;
    EarlierInvoice latest; ///< by settlement id and running number
};

/// The invoices that share invoice id and delivery date with those of the settlement under control. They are found
/// once, before the control begins to credit any of them.
class EarlierInvoices {
public:
    EarlierInvoices(Store& db, const Oppgjoer& settlement);

    /// Those that a credit note could be meant for.
    std::span<const EarlierInvoice> candidatesFor(const Regning& note) const;

    /// One of those has got its credit note, and is no longer a use of its id.
    void cancel(const Regning& note, InvoiceKey credited);

    /// Tells of the earlier uses of an invoice's id that no credit note has cancelled, and counts this one as a use.
    /// Wants each invoice as it is stored, in the order of their running numbers.
    EarlierUse use(const Regning& invoice);

private:
    using Delivery = std::pair<QString, QDate>;

    QString m_oppgjoernr;
    QHash<Delivery, std::vector<EarlierInvoice>> m_candidates;
    QHash<Delivery, EarlierUse> m_usesElsewhere;
    QHash<Delivery, EarlierUse> m_usesHere;
};

} // namespace tambu
