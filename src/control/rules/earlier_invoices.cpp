#include "control/rules/earlier_invoices.h"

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

/// The invoices that a standing note credits which a control of the settlement has made and not yet finished: a control
/// that takes over from one that died counts them as that one did, before it had credited them.
constexpr auto creditedHereSql = "SELECT k.kreditertoid, k.kreditertlopenr FROM kredit k"
                                 " JOIN regning n ON n.oppgjoerid = k.kreditnotaoid AND n.lopenr = k.kreditnotalopenr"
                                 " JOIN oppgjoer o ON o.oppgjoerid = k.kreditnotaoid"
                                 " WHERE k.foroppgjoer = ? AND n.godkjent AND NOT o.ugyldig";

void add(EarlierUse& uses, const EarlierUse& more)
{
    uses.count += more.count;
    if (uses.latest.key < more.latest.key)
        uses.latest = more.latest;
}

EarlierUse usesAmong(const std::vector<EarlierInvoice>& invoices)
{
    EarlierUse uses;
    for (const EarlierInvoice& invoice : invoices) {
        if (!invoice.kreditert)
            add(uses, {1, invoice});
    }
    return uses;
}

} // namespace

EarlierInvoices::EarlierInvoices(Store& db, const Oppgjoer& settlement)
    : m_oppgjoernr(settlement.oppgjoernr)
{
    const auto [rows, creditedHere] = db.snapshot([&] {
        return std::pair(
            db.query<EarlierRow>(earlierRowsSql, settlement.oppgjoerid, settlement.orgnummer, settlement.avdelingsnr),
            db.query<InvoiceKey>(creditedHereSql, settlement.oppgjoerid));
    });
    for (const EarlierRow& row : rows) {
        const InvoiceKey key = {row.oppgjoerid, row.lopenr};
        const bool kreditert = row.kreditert && std::ranges::find(creditedHere, key) == creditedHere.end();
        m_candidates[{row.regnid, row.leveringsdato}].push_back(
            {key, row.oppgjoernr, row.isSent, kreditert, row.sumrefusjon});
    }
    for (const auto& [delivery, invoices] : m_candidates.asKeyValueRange())
        m_usesElsewhere[delivery] = usesAmong(invoices);
}

std::span<const EarlierInvoice> EarlierInvoices::candidatesFor(const Regning& note) const
{
    const auto found = m_candidates.constFind({note.regnid, note.leveringsdato});
    return found == m_candidates.cend() ? std::span<const EarlierInvoice>() : *found;
}

void EarlierInvoices::cancel(const Regning& note, InvoiceKey credited)
{
    const Delivery delivery = {note.regnid, note.leveringsdato};
    std::vector<EarlierInvoice>& invoices = m_candidates[delivery];
    for (EarlierInvoice& invoice : invoices)
        invoice.kreditert = invoice.kreditert || invoice.key == credited;
    m_usesElsewhere[delivery] = usesAmong(invoices);
}

EarlierUse EarlierInvoices::use(const Regning& invoice)
{
    if (invoice.kreditnota || invoice.kreditert)
        return {};
    const Delivery delivery = {invoice.regnid, invoice.leveringsdato};
    EarlierUse& here = m_usesHere[delivery];
    EarlierUse before = m_usesElsewhere.value(delivery);
    add(before, here);
    add(here, {1, {.key = keyOf(invoice), .oppgjoernr = m_oppgjoernr, .sumrefusjon = invoice.sumrefusjon}});
    return before;
}

} // namespace tambu
