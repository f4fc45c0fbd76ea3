#include "control/earlier_invoices.h"

namespace tambu {
namespace {

struct EarlierRow {
    QString regnid;
    QDate leveringsdato;
    int oppgjoerid;
    int lopenr;
    QString oppgjoernr;
    bool isSent;
    bool kreditert;
    Amount sumrefusjon;
};

// CROSS JOIN holds SQLite to this order, in which each step is a look-up in an index. Other workshops count their
// invoices the same way, so theirs are left out by the index alone, and the "+" keeps that from becoming one look-up
// for each of the department's settlements.
constexpr auto earlierRowsSql =
    "WITH others AS MATERIALIZED (SELECT oppgjoerid FROM oppgjoer"
    "   WHERE orgnummer = ?2 AND avdelingsnr = ?3 AND NOT ugyldig AND oppgjoerid <> ?1)"
    " SELECT r.regnid, r.leveringsdato, r.oppgjoerid, r.lopenr, o.oppgjoernr, substr(o.sendtstatus, 1, 1) = 'X',"
    " r.kreditert, r.sumrefusjon"
    " FROM (SELECT DISTINCT regnid, leveringsdato FROM regning WHERE oppgjoerid = ?1) own"
    " CROSS JOIN regning r ON r.regnid = own.regnid AND r.leveringsdato IS own.leveringsdato"
    " CROSS JOIN oppgjoer o ON o.oppgjoerid = r.oppgjoerid"
    " WHERE r.oppgjoerid BETWEEN (SELECT min(oppgjoerid) FROM others) AND (SELECT max(oppgjoerid) FROM others)"
    " AND +r.oppgjoerid IN others AND r.godkjent AND NOT r.kreditnota";

void count(EarlierUse& use, const EarlierInvoice& invoice)
{
    ++use.count;
    if (use.latest.key < invoice.key)
        use.latest = invoice;
}

} // namespace

EarlierInvoices::EarlierInvoices(Store& db, const Oppgjoer& settlement)
    : m_oppgjoernr(settlement.oppgjoernr)
{
    const auto rows =
        db.query<EarlierRow>(earlierRowsSql, settlement.oppgjoerid, settlement.orgnummer, settlement.avdelingsnr);
    for (const EarlierRow& row : rows) {
        const Delivery delivery = {row.regnid, row.leveringsdato};
        const EarlierInvoice invoice = {
            {row.oppgjoerid, row.lopenr}, row.oppgjoernr, row.isSent, row.kreditert, row.sumrefusjon};
        m_candidates[delivery].push_back(invoice);
        if (!invoice.kreditert)
            count(m_uses[delivery], invoice);
    }
}

std::span<const EarlierInvoice> EarlierInvoices::candidatesFor(const Regning& note) const
{
    const auto found = m_candidates.constFind({note.regnid, note.leveringsdato});
    return found == m_candidates.cend() ? std::span<const EarlierInvoice>() : *found;
}

EarlierUse EarlierInvoices::use(const Regning& invoice)
{
    if (invoice.kreditnota || invoice.kreditert)
        return {};
    EarlierUse& uses = m_uses[{invoice.regnid, invoice.leveringsdato}];
    EarlierUse before = uses;
    count(uses, {.key = keyOf(invoice), .oppgjoernr = m_oppgjoernr, .sumrefusjon = invoice.sumrefusjon});
    return before;
}

} // namespace tambu
