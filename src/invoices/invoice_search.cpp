/*
 * Finds invoices by building SQL from the criteria that were filled in. startOf picks the most
 * selective way in, candidatesOf turns it into index ranges, and forEachSearchQuery cuts these
 * into pieces and hands out one query for each. Every query repeats the full set of conditions, so
 * the ranges only limit what is read. searchInvoices runs the queries and gathers the hits.
 */
#include "invoices/invoice_search.h"

#include "frame/settlement_conditions.h"
#include "platform/text.h"

namespace tambu {
namespace {

/// Where the search begins. The database keeps no statistics, and left to itself SQLite takes a department for a
/// handful of invoices, while at a workshop it is all of them.
enum class Start { Settlements, IdentityNumber, Surname, DeliveryDate };

// The first criterion present decides, in this order. A delivery period serves only when both ends
// are given; with just a from date the search starts at the settlements, and addRange still
// applies that date.
Start startOf(const SearchCriteria& criteria)
{
    if (!criteria.oppgjoernr.isEmpty())
        return Start::Settlements;
    if (!criteria.foedselsnr.isEmpty())
        return Start::IdentityNumber;
    if (!criteria.etternavn.isEmpty())
        return Start::Surname;
    const DateRange& delivery = criteria.leveringsdato;
    return delivery.from.date.isValid() && delivery.to.date.isValid() ? Start::DeliveryDate : Start::Settlements;
}

void addEquality(Conditions& conditions, const std::string& name, const QString& text)
{
    if (!text.isEmpty())
        conditions.add(name + " = ?", text);
}

void addWholeNumber(Conditions& conditions, const std::string& name, const QString& text)
{
    if (text.isEmpty())
        return;
    // A text such as "12a" can match no number, so it adds a condition that is false for every
    // row. Leaving it out would widen the search instead.
    bool isNumber = false;
    const std::int64_t number = text.toLongLong(&isNumber);
    if (isNumber)
        conditions.add(name + " = ?", number);
    else
        conditions.add("0");
}

void addRange(Conditions& conditions, const std::string& name, const DateRange& range)
{
    if (range.from.date.isValid())
        conditions.add(name + " >= ?", range.from.date);
    if (range.to.date.isValid())
        conditions.add(name + " <= ?", range.to.date);
}

void addBeginningInAnyCase(Conditions& conditions, const std::string& name, const QString& text)
{
    // Position 1 means at the very beginning: "han" finds HANSEN but not JOHANSEN, where it stands
    // third. Unlike with LIKE, a percent sign in the text stands for itself.
    if (!text.isEmpty())
        conditions.add("instr(uppern(" + name + "), ?) = 1", uppern(text));
}

// The plus signs leave the indexes to the piece that is being read.

void addSettlementConditions(Conditions& conditions, const SearchCriteria& criteria)
{
    if (!criteria.department.isEmpty()) {
        conditions.add("+o.orgnummer = ? AND o.avdelingsnr = ?", criteria.department.orgnummer,
                       criteria.department.avdelingsnr);
    }
    addEquality(conditions, "o.oppgjoernr", criteria.oppgjoernr);
    addPeriods(conditions, criteria.periodFrom, criteria.periodTo);
}

void addInvoiceConditions(Conditions& conditions, const SearchCriteria& criteria)
{
    if (!criteria.foedselsnr.isEmpty())
        conditions.beginsWith("+r.foedselsnr", criteria.foedselsnr);
    addBeginningInAnyCase(conditions, "r.etternavn", criteria.etternavn);
    addBeginningInAnyCase(conditions, "r.fornavn", criteria.fornavn);
    addWholeNumber(conditions, "r.legeid", criteria.legeid);
    addRange(conditions, "+r.leveringsdato", criteria.leveringsdato);
    addRange(conditions, "r.opprtkdato", criteria.opprtkdato);
    addRange(conditions, "r.tkvedtakdato", criteria.tkvedtakdato);
    addWholeNumber(conditions, "r.typearbeid", criteria.typearbeid);
    addEquality(conditions, "r.typesoknad", criteria.typesoknad);
    addEquality(conditions, "r.aarsakbehov", criteria.aarsakbehov);
    if (criteria.yrkesskade)
        conditions.add("r.yrkesskade = 1");
}

// Holds only what the user asked for. The link between the tables and the test for approval are
// added later, so that narrowsTheSearch can tell empty criteria by an empty result.
Conditions conditionsOf(const SearchCriteria& criteria)
{
    Conditions conditions;
    addSettlementConditions(conditions, criteria);
    addInvoiceConditions(conditions, criteria);
    // This and the next two name the table v, which is joined only when concernsLines() holds.
    addEquality(conditions, "v.egenbetalingtype", uppern(criteria.egenbetalingtype));
    addWholeNumber(conditions, "v.iso9999", criteria.iso9999);
    addWholeNumber(conditions, "v.artikkelnr", criteria.artikkelnr);
    return conditions;
}

bool someSurnameBeginsWith(Store& db, const QString& beginning)
{
    Conditions conditions;
    conditions.beginsWith("etternavn", beginning);
    return db.value<bool>("SELECT 1 FROM regning " + conditions.where() + "LIMIT 1", conditions.values());
}

/// The index of surnames tells capitals from small letters, so it is asked, letter by letter, in which ways the
/// beginning is written. That is nearly always one way, since the import stores capitals.
QStringList storedSpellings(Store& db, const QString& beginning)
{
    // Must start with one empty spelling, since each round extends those it has. For "Ha" with
    // only HANSEN stored, H and h are tried and H stays, then HA and Ha are tried and HA stays.
    QStringList spellings = {QString()};
    for (const QChar capital : uppern(beginning)) {
        QStringList longer;
        for (const QString& spelling : std::as_const(spellings))
            longer << spelling + capital << spelling + capital.toLower();
        // A character without a small form, such as a hyphen, gives the same spelling twice.
        longer.removeDuplicates();
        // Dropping the unused ones in each round keeps the list from doubling with every letter.
        // No longer spelling is lost, since a surname beginning with it would begin with the
        // shorter one too. If none is left, the search makes no query.
        longer.removeIf([&](const QString& spelling) { return !someSurnameBeginsWith(db, spelling); });
        spellings = longer;
    }
    return spellings;
}

/// Invoices that may be hits, and what tells their settlement.
struct Candidates {
    IndexRange invoices;
    Conditions settlement = {};
};

// Looks up the matching settlements first and gives each its own range of invoices. The condition
// on rowid then lets the joined query go straight to that settlement.
std::vector<Candidates> bySettlement(Store& db, const SearchCriteria& criteria)
{
    struct Found {
        std::int64_t rowid;
        int oppgjoerid;
    };
    Conditions conditions;
    addSettlementConditions(conditions, criteria);
    conditions.add("NOT o.ugyldig");
    std::vector<Candidates> candidates;
    for (const Found& found : queryInSlices<Found>(db, "SELECT rowid, oppgjoerid FROM oppgjoer o",
                                                   settlementRange(criteria.department), conditions))
        candidates.emplace_back(Candidates{invoiceRange(found.oppgjoerid)}).settlement.add("o.rowid = ?", found.rowid);
    return candidates;
}

Candidates between(const std::string& key, const QString& first, const QString& last)
{
    return {{"regning", "r", key, first, last}};
}

std::vector<Candidates> candidatesOf(Store& db, const SearchCriteria& criteria)
{
    std::vector<Candidates> candidates;
    switch (startOf(criteria)) {
    case Start::Settlements:
        return bySettlement(db, criteria);
    case Start::IdentityNumber:
        return {between("foedselsnr", criteria.foedselsnr, afterAllBeginningWith(criteria.foedselsnr))};
    case Start::DeliveryDate:
        return {between("leveringsdato", criteria.leveringsdato.from.date.toString(Qt::ISODate),
                        criteria.leveringsdato.to.date.toString(Qt::ISODate))};
    case Start::Surname:
        // The spellings are equally long and all different, so no surname begins with two of them.
        for (const QString& spelling : storedSpellings(db, criteria.etternavn))
            candidates.push_back(between("etternavn", spelling, afterAllBeginningWith(spelling)));
    }
    return candidates;
}

} // namespace

bool SearchCriteria::narrowsTheSearch() const
{
    return !conditionsOf(*this).isEmpty();
}

void forEachSearchQuery(Store& db, const SearchCriteria& criteria, const std::function<void(const SearchQuery&)>& visit)
{
    Conditions conditions = conditionsOf(criteria);
    // The test for ugyldig is repeated here because only bySettlement has made it already; the
    // other starts have not looked at the settlement.
    conditions.add("r.oppgjoerid = o.oppgjoerid AND NOT o.ugyldig");
    if (criteria.onlyApproved)
        conditions.add("r.godkjent");

    std::string text = "SELECT r.legeid, r.foedselsnr, r.etternavn || ', ' || r.fornavn, r.opprtkdato,"
                       " r.leveringsdato, r.rekvisisjonsnr, r.lopenr, r.sumrefusjon, o.oppgjoernr, r.sumegenbet,"
                       " o.orgnummer || '/' || o.avdelingsnr, o.oppgjoerid, r.yrkesskade, r.tkvedtakdato, ";
    // Constants take the place of the four line columns when no lines are joined, so each query
    // yields the same eighteen columns in the same order. With lines joined, an invoice comes once
    // for every line that matches.
    text += criteria.concernsLines() ? "v.artikkelnr, v.egenbetalingtype, v.egenbetaling, v.iso9999" : "0, '', 0, 0";
    // CROSS JOIN makes SQLite take the tables in the order written.
    text += startOf(criteria) == Start::Settlements ? " FROM oppgjoer o CROSS JOIN regning r "
                                                    : " FROM regning r CROSS JOIN oppgjoer o ";
    // Without the plus sign it would go through the lines of the whole piece for each invoice.
    if (criteria.concernsLines())
        text += "CROSS JOIN varelinj v ON v.oppgjoerid = r.oppgjoerid AND v.lopenr = +r.lopenr ";

    for (const Candidates& candidates : candidatesOf(db, criteria)) {
        forEachPiece(db, candidates.invoices, [&](const Conditions& piece) {
            // Text and values are taken from the same combined conditions, which keeps each
            // placeholder with its value.
            const Conditions all = piece.with(candidates.settlement).with(conditions);
            visit({text + all.where(), all.values()});
        });
    }
}

SearchResult searchInvoices(Store& db, const SearchCriteria& criteria)
{
    return db.inSlices([&] {
        SearchResult result{.hasLines = criteria.concernsLines()};
        forEachSearchQuery(db, criteria, [&](const SearchQuery& query) {
            // Hits are appended piece by piece, in the order in which the ranges are read, and are
            // not sorted here.
            std::ranges::move(db.query<Hit>(query.text, query.values), std::back_inserter(result.hits));
        });
        return result;
    });
}

} // namespace tambu
