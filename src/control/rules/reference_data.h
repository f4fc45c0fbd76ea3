#pragma once

#include "database/rows.h"

#include <QSet>

#include <unordered_map>

namespace tambu {

/// What the control needs to know of an article in the product register.
struct Product {
    int iso9999 = 0;
    bool isActivityAid = false;
    std::optional<std::size_t> booking; ///< its place in `bookingCodes`
    QDate gyldigfra;
    QDate gyldigtil;
};

struct ProductMatch {
    int count = 0;                    ///< of the rows that are valid on the day
    const Product* product = nullptr; ///< set only when there is exactly one
};

/// The reference tables, read once for a whole control.
class ReferenceData {
public:
    explicit ReferenceData(Store& db);

    bool hasMunicipality(const QString& kommunenr) const { return m_municipalities.contains(kommunenr); }
    bool hasOffice(const QString& tknr) const { return m_offices.contains(tknr); }
    /// Only a code's first three characters count, and the chapters on external causes and contacts give no right.
    bool sjekkdiag(QStringView code) const;
    /// Takes the article number as an invoice line has it.
    ProductMatch findProduct(int artikkelnr, QDate day) const;

private:
    QSet<QString> m_municipalities;
    QSet<QString> m_offices;
    QSet<QString> m_diagnosisGroups;
    std::unordered_map<int, std::vector<Product>> m_products;
};

} // namespace tambu
