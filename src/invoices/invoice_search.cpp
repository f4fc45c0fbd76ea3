#include "invoices/invoice_search.h"

#include "frame/settlement_conditions.h"
#include "platform/text.h"

namespace tambu {
namespace {

/// Where the search begins. The database keeps no statistics, and left to itself SQLite takes a department for a
/// handful of invoices, while at a workshop it is all of them.
enum class Start { Settlements, IdentityNumber, Surname, DeliveryDate };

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

/// A plus sign keeps SQLite from looking a column up in its index.
std::string column(const std::string& name, bool byIndex)
{
    return byIndex ? name : '+' + name;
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
    if (!text.isEmpty())
        conditions.add("instr(uppern(" + name + "), ?) = 1", uppern(text));
}

void addSettlementConditions(Conditions& conditions, const SearchCriteria& criteria, Start start)
{
    if (!criteria.department.isEmpty()) {
        conditions.add(column("o.orgnummer", start == Start::Settlements) + " = ? AND o.avdelingsnr = ?",
                       criteria.department.orgnummer, criteria.department.avdelingsnr);
    }
    addEquality(conditions, "o.oppgjoernr", criteria.oppgjoernr);
    addPeriods(conditions, criteria.periodFrom, criteria.periodTo);
}

void addInvoiceConditions(Conditions& conditions, const SearchCriteria& criteria, Start start)
{
    if (!criteria.foedselsnr.isEmpty())
        conditions.beginsWith(column("r.foedselsnr", start == Start::IdentityNumber), criteria.foedselsnr);
    addBeginningInAnyCase(conditions, "r.etternavn", criteria.etternavn);
    addBeginningInAnyCase(conditions, "r.fornavn", criteria.fornavn);
    addWholeNumber(conditions, "r.legeid", criteria.legeid);
    addRange(conditions, column("r.leveringsdato", start == Start::DeliveryDate), criteria.leveringsdato);
    addRange(conditions, "r.opprtkdato", criteria.opprtkdato);
    addRange(conditions, "r.tkvedtakdato", criteria.tkvedtakdato);
    addWholeNumber(conditions, "r.typearbeid", criteria.typearbeid);
    addEquality(conditions, "r.typesoknad", criteria.typesoknad);
    addEquality(conditions, "r.aarsakbehov", criteria.aarsakbehov);
    if (criteria.yrkesskade)
        conditions.add("r.yrkesskade = 1");
}

Conditions conditionsOf(const SearchCriteria& criteria)
{
    const Start start = startOf(criteria);
    Conditions conditions;
    addSettlementConditions(conditions, criteria, start);
    addInvoiceConditions(conditions, criteria, start);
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
    QStringList spellings = {QString()};
    for (const QChar capital : uppern(beginning)) {
        QStringList longer;
        for (const QString& spelling : std::as_const(spellings))
            longer << spelling + capital << spelling + capital.toLower();
        longer.removeDuplicates();
        longer.removeIf([&](const QString& spelling) { return !someSurnameBeginsWith(db, spelling); });
        spellings = longer;
    }
    return spellings;
}

} // namespace

bool SearchCriteria::narrowsTheSearch() const
{
    return !conditionsOf(*this).isEmpty();
}

SearchQuery searchQuery(Store& db, const SearchCriteria& criteria)
{
    const Start start = startOf(criteria);
    Conditions conditions = conditionsOf(criteria);
    conditions.add("r.oppgjoerid = o.oppgjoerid AND NOT o.ugyldig");
    if (criteria.onlyApproved)
        conditions.add("r.godkjent");
    if (start == Start::Surname)
        conditions.beginsWithAny("r.etternavn", storedSpellings(db, criteria.etternavn));

    std::string text = "SELECT r.legeid, r.foedselsnr, r.etternavn || ', ' || r.fornavn, r.opprtkdato,"
                       " r.leveringsdato, r.rekvisisjonsnr, r.lopenr, r.sumrefusjon, o.oppgjoernr, r.sumegenbet,"
                       " o.orgnummer || '/' || o.avdelingsnr, o.oppgjoerid, r.yrkesskade, r.tkvedtakdato, ";
    text += criteria.concernsLines() ? "v.artikkelnr, v.egenbetalingtype, v.egenbetaling, v.iso9999" : "0, '', 0, 0";
    // CROSS JOIN makes SQLite take the tables in the order written.
    text += start == Start::Settlements ? " FROM oppgjoer o CROSS JOIN regning r "
                                        : " FROM regning r CROSS JOIN oppgjoer o ";
    if (criteria.concernsLines())
        text += "CROSS JOIN varelinj v ON v.oppgjoerid = r.oppgjoerid AND v.lopenr = r.lopenr ";
    return {text + conditions.where(), conditions.values()};
}

SearchResult searchInvoices(Store& db, const SearchCriteria& criteria)
{
    return db.snapshot([&] {
        const SearchQuery query = searchQuery(db, criteria);
        return SearchResult{db.query<Hit>(query.text, query.values), criteria.concernsLines()};
    });
}

} // namespace tambu
