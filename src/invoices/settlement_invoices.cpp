/*
 * Reads a settlement's invoices for the list and the viewer, and decides whether the current
 * settlement can be credited. The two bulk readers hand the same invoiceRange() to
 * queryInSlices(). For the viewer, an invoice that the caller has already read is completed with
 * its lines and the names from the registers.
 */
#include "invoices/settlement_invoices.h"

#include "control/rules/code_conversion.h"
#include "database/send_state.h"
#include "frame/settlement_conditions.h"
#include "platform/text.h"

namespace tambu {
namespace {

QString municipalityText(Store& db, const QString& kommunenr)
{
    const QString number = leftAligned(kommunenr, 4);
    // The look-up takes the number as it came; the aligned one is for show only.
    if (const auto municipality = db.find<Kommune>("WHERE kommunenr = ?", kommunenr))
        return number + u'-' + municipality->kommunenavn;
    return number + (kommunenr.isEmpty() ? " Ikke angitt" : " Ukjent");
}

QString articleName(Store& db, int artikkelnr)
{
    if (artikkelnr == 0)
        return {};
    // The article is sought under the number that konvprod() gives, while the line keeps its own.
    // Should several rows share that number, the order by rowid makes the choice the same each
    // time.
    return db.value<QString>("SELECT artnavn FROM produkt WHERE artikkelnr = ? ORDER BY rowid", konvprod(artikkelnr));
}

} // namespace

std::vector<ListedInvoice> listInvoices(Store& db, int oppgjoerid)
{
    // The columns stand in the order of ListedInvoice's fields. "Hansen " and "Kari" become
    // "Hansen,Kari", cut at 62 characters.
    return queryInSlices<ListedInvoice>(db,
                                        "SELECT lopenr, regnid, bestillingsdato, leveringsdato, foedselsnr,"
                                        " substr(trim(etternavn) || ',' || fornavn, 1, 62), sumegenbet, sumrefusjon"
                                        " FROM regning r",
                                        invoiceRange(oppgjoerid));
}

std::vector<Regning> invoicesOf(Store& db, int oppgjoerid)
{
    return queryInSlices<Regning>(db, tableSql<Regning>().select + "r", invoiceRange(oppgjoerid));
}

std::vector<int> findByInvoiceId(Store& db, int oppgjoerid, const QString& beginning)
{
    // With instr() instead of LIKE, a "%" or "_" in the text is matched as itself.
    return db.query<int>("SELECT lopenr FROM regning WHERE oppgjoerid = ? AND instr(regnid, ?) = 1", oppgjoerid,
                         beginning);
}

int lastRunningNumber(Store& db, int oppgjoerid)
{
    // Without rows max() is NULL, which comes out as 0.
    return db.value<int>("SELECT max(lopenr) FROM regning WHERE oppgjoerid = ?", oppgjoerid);
}

InvoiceDetails detailsOf(Store& db, const Regning& invoice)
{
    // The lines and register names are read in one snapshot, so they fit each other. The invoice
    // itself was read before it.
    return db.snapshot([&] {
        InvoiceDetails details{invoice, municipalityText(db, invoice.kommune), {}};
        for (const Varelinj& line : linesOf(db, invoice.oppgjoerid, invoice.lopenr))
            details.lines.push_back({line, articleName(db, line.artikkelnr)});
        return details;
    });
}

bool currentSettlementCanBeCredited(const TAMBUApp& goApp)
{
    if (!goApp.isWorkshop())
        return false;
    const auto settlement = findOppgjoer(goApp.db(), goApp.CurrOppgjoerId);
    return settlement && !settlement->ugyldig && isDone(*settlement, sendPosition::sendt);
}

} // namespace tambu
