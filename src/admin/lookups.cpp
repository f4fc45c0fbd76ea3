/*
 * Searches the reference tables by the beginning of a code, number or name. Each search builds a
 * set of conditions and hands its SQL text and its values to the store separately, so the two must
 * come from the same object.
 */
#include "admin/lookups.h"

#include "platform/conditions.h"
#include "platform/text.h"

namespace tambu {
namespace {

Conditions beginningWith(const std::string& column, const QString& text)
{
    Conditions conditions;
    // Drops one star at the end: "12*" searches for "12", and "*" for the empty beginning.
    conditions.beginsWith(column, text.endsWith(u'*') ? text.chopped(1) : text);
    return conditions;
}

Conditions nameOrNumber(const std::string& number, const std::string& name, SearchBy kind, const QString& text)
{
    // Names are put in upper case on both sides, so case does not matter; numbers are compared as
    // typed.
    return kind == SearchBy::Number ? beginningWith(number, text) : beginningWith("uppern(" + name + ")", uppern(text));
}

} // namespace

std::vector<Icd10> findDiagnoses(Store& db, const QString& code)
{
    const Conditions conditions = beginningWith("icd10", uppern(code));
    return db.select<Icd10>(conditions.where(), conditions.values());
}

std::vector<NumberAndName> findOffices(Store& db, SearchBy kind, const QString& text)
{
    const Conditions conditions = nameOrNumber("tknr", "tknavn", kind, text);
    return db.query<NumberAndName>("SELECT tknr, tknavn FROM trkontor " + conditions.where(), conditions.values());
}

std::vector<NumberAndName> findMunicipalities(Store& db, SearchBy kind, const QString& text)
{
    const Conditions conditions = nameOrNumber("kommunenr", "kommunenavn", kind, text);
    return db.query<NumberAndName>("SELECT DISTINCT kommunenr, kommunenavn FROM kommune " + conditions.where(),
                                   conditions.values());
}

std::vector<Produkt> findProducts(Store& db, const ProductSearch& search)
{
    Conditions conditions;
    // The number is cast to text so that its first digits can be matched: "104" finds 10425.
    if (!search.number.isEmpty())
        conditions.beginsWith("CAST(artikkelnr AS TEXT)", QString(search.number).remove(u'*'));
    else if (!search.name.isEmpty())
        conditions.beginsWith("uppern(artnavn)", uppern(search.name));
    if (search.validOn.isValid()) {
        // A missing limit is open, and both limit days count as valid.
        conditions.add("gyldigfra IS NULL OR gyldigfra <= ?", search.validOn);
        conditions.add("gyldigtil IS NULL OR gyldigtil >= ?", search.validOn);
    }
    return db.select<Produkt>(conditions.where(), conditions.values());
}

} // namespace tambu
