/*
 * Reads the reference tables into memory and answers the rules' lookups from there, without
 * further queries. Products are grouped by article number, and the day then decides which of a
 * number's rows apply.
 */
#include "control/rules/reference_data.h"

#include "control/rules/code_conversion.h"
#include "platform/text.h"

namespace tambu {
namespace {

struct ProductRow {
    int artikkelnr;
    int iso9999;
    bool aktivhjlpm;
    QString bokfkonto;
    QDate gyldigfra;
    QDate gyldigtil;
};

QSet<QString> setOf(Store& db, const Sql& query)
{
    const std::vector<QString> values = db.query<QString>(query);
    return {values.begin(), values.end()};
}

} // namespace

ReferenceData::ReferenceData(Store& db)
{
    // One snapshot, so that the four tables agree with each other.
    const auto products = db.snapshot([&] {
        m_municipalities = setOf(db, "SELECT kommunenr FROM kommune");
        m_offices = setOf(db, "SELECT tknr FROM trkontor");
        m_diagnosisGroups = setOf(db, "SELECT DISTINCT rtrim(substr(icd10, 1, 3)) FROM icd10");
        return db.query<ProductRow>(
            "SELECT artikkelnr, iso9999, aktivhjlpm, bokfkonto, gyldigfra, gyldigtil FROM produkt");
    });
    for (const ProductRow& row : products) {
        const auto booking = indexOfCode(bookingCodes, bokfkode(row.bokfkonto));
        m_products[row.artikkelnr].push_back({row.iso9999, row.aktivhjlpm, booking, row.gyldigfra, row.gyldigtil});
    }
}

bool ReferenceData::sjekkdiag(QStringView code) const
{
    // Blanks are trimmed after the cut as well, to match the `rtrim` in the query: " M5 " becomes
    // "M5".
    const QString group = trimBlanks(withoutLeadingBlanks(code).left(3));
    const bool givesNoRight = !group.isEmpty() && group.front() >= u'V' && group.front() <= u'Z';
    return !givesNoRight && m_diagnosisGroups.contains(group);
}

ProductMatch ReferenceData::findProduct(int artikkelnr, QDate day) const
{
    ProductMatch match;
    const auto rows = m_products.find(konvprod(artikkelnr));
    if (rows == m_products.end())
        return match;
    for (const Product& product : rows->second) {
        // Both end days are included, and a null end date means still valid. A second match resets
        // the pointer to null while the count goes on.
        if (product.gyldigfra <= day && (product.gyldigtil.isNull() || product.gyldigtil >= day))
            match.product = ++match.count == 1 ? &product : nullptr;
    }
    return match;
}

} // namespace tambu
